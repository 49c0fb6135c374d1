// The registers and the movements as tables, for wide screens.
import { Check, Wallet } from "lucide-react";
import type { ReactNode } from "react";
import { useCurrency, useFormatters } from "../format";
import { useTranslation } from "../i18n/translation";
import { Badge, TableCell, TableRow, Tooltip, cn, LabelledTable } from "../ui";
import { isIncoming, shownReference } from "./cashPage";
import {
  DirectionArrow,
  EditedBadge,
  MovementActions,
  MovementIcons,
  NoMovements,
  NoRegisters,
  OperationBadge,
  RegisterActions,
  flowText,
  type MovementListProps,
  type RegisterListProps,
} from "./cashRowParts";

// An amount never wraps nor is cut: the table scrolls sideways before a figure loses digits.
function MoneyCell({
  className,
  testId,
  children,
}: {
  className?: string;
  testId?: string;
  children: ReactNode;
}) {
  return (
    <TableCell className={cn("whitespace-nowrap", className)} dir="ltr" data-testid={testId}>
      {children}
    </TableCell>
  );
}

export function RegistersTable({
  registers,
  selectedId,
  flows,
  editable,
  deletable,
  onSelect,
  onEdit,
  onDelete,
}: RegisterListProps) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  if (registers.length === 0) return <NoRegisters />;
  const heads: [string, string][] = [
    ["register.name", "Name"],
    ["register.initial_balance", "Initial Balance"],
    ["register.total_encaissements", "Total Cash In"],
    ["register.total_decaissements", "Total Cash Out"],
    ["register.current_balance", "Current Balance"],
    ["register.type", "Type"],
    ["register.methods", "Methods"],
    ...(editable ? ([["register.actions", "Actions"]] as [string, string][]) : []),
  ];
  return (
    <LabelledTable labels={heads.map(([key, text]) => t(key, text))}>
      {registers.map((r) => (
        <TableRow
          key={r.id}
          data-testid="register-row"
          aria-selected={r.id === selectedId}
          className={cn("cursor-pointer", r.id === selectedId && "bg-accent")}
          onClick={() => onSelect(r.id)}
        >
          <TableCell className="font-medium">
            <Wallet className="me-2 inline size-4" aria-hidden="true" />
            {r.name}
          </TableCell>
          <MoneyCell>{fmt(r.initialBalance)}</MoneyCell>
          <MoneyCell className="text-green-700" testId="register-cash-in">
            {flowText(flows[r.id], "cashIn", fmt)}
          </MoneyCell>
          <MoneyCell className="text-red-700" testId="register-cash-out">
            {flowText(flows[r.id], "cashOut", fmt)}
          </MoneyCell>
          <MoneyCell className="font-bold" testId="register-balance">
            {fmt(r.currentBalance)}
          </MoneyCell>
          <TableCell>
            <Badge variant="secondary">{t("common.cash", "Cash")}</Badge>
          </TableCell>
          <TableCell className="flex flex-wrap gap-1">
            {r.accept.map((m) => (
              <Badge key={m} variant="outline">
                {t(`common.${m}`, m)}
              </Badge>
            ))}
          </TableCell>
          {editable ? (
            <TableCell onClick={(e) => e.stopPropagation()}>
              <RegisterActions
                register={r}
                deletable={deletable(r.id)}
                onEdit={onEdit}
                onDelete={onDelete}
              />
            </TableCell>
          ) : null}
        </TableRow>
      ))}
    </LabelledTable>
  );
}

export function MovementsTable({
  rows,
  registerId,
  balances,
  onEdit,
  onDelete,
}: MovementListProps) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { formatDate, formatTime } = useFormatters();
  if (rows.length === 0) return <NoMovements />;
  const heads: [string, string][] = [
    ["register.date", "Date"],
    ["register.type", "Type"],
    ["register.operation", "Operation"],
    ["register.encaissement", "Cash In"],
    ["register.decaissement", "Cash Out"],
    ...(balances ? ([["register.solde", "Balance"]] as [string, string][]) : []),
    ["register.remarque", "Remark"],
    ["register.reference", "Reference"],
    ["register.status", "Status"],
    ["register.actions", "Actions"],
  ];
  return (
    <LabelledTable labels={heads.map(([key, text]) => t(key, text))}>
      {rows.map((m, i) => {
        const incoming = isIncoming(m, registerId);
        const reference = shownReference(m);
        return (
          <TableRow key={m.id} data-testid="movement-row">
            <TableCell>
              <div>{formatDate(m.createdAt)}</div>
              <div className="text-xs text-muted-foreground">{formatTime(m.createdAt)}</div>
            </TableCell>
            <TableCell data-testid="movement-direction">
              <DirectionArrow incoming={incoming} />
              {incoming ? "In" : "Out"}
            </TableCell>
            <TableCell>
              <OperationBadge movement={m} registerId={registerId} />
            </TableCell>
            <TableCell className="text-green-700" dir="ltr">
              {incoming ? fmt(m.amount) : "-"}
            </TableCell>
            <TableCell className="text-red-700" dir="ltr">
              {incoming ? "-" : fmt(m.amount)}
            </TableCell>
            {balances ? <TableCell dir="ltr">{fmt(balances[i])}</TableCell> : null}
            <TableCell className="max-w-64">
              <Tooltip content={m.description}>
                <span className="flex items-center gap-1 truncate">
                  <EditedBadge movement={m} />
                  <MovementIcons movement={m} />
                  <span className="truncate">{m.description}</span>
                </span>
              </Tooltip>
            </TableCell>
            <TableCell>{reference ? <Badge variant="outline">{reference}</Badge> : "-"}</TableCell>
            <TableCell>
              <Check className="size-4 text-green-600" aria-hidden="true" />
            </TableCell>
            <TableCell>
              <MovementActions movement={m} onEdit={onEdit} onDelete={onDelete} />
            </TableCell>
          </TableRow>
        );
      })}
    </LabelledTable>
  );
}
