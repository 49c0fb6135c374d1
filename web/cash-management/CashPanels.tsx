import {
  ArrowDownLeft,
  ArrowLeftRight,
  ArrowUpRight,
  Check,
  Lock,
  Pencil,
  Trash2,
  Wallet,
} from "lucide-react";
import type { CashMovement } from "../cash/cashRegistersApi";
import type { CashRegister } from "../cash/useCashRegisterStore";
import { useCurrency, useFormatters } from "../shell/format";
import { useTranslation } from "../shell/i18n";
import {
  Badge,
  Button,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  Tooltip,
  cn,
} from "../ui";
import { deletableByHand, isIncoming, operationBadge, TRANSFER_KINDS_SHOWN } from "./cashPage";

export function RegistersTable({
  registers,
  selectedId,
  deletable,
  onSelect,
  onEdit,
  onDelete,
}: {
  registers: readonly CashRegister[];
  selectedId: string | null;
  deletable: (id: string) => boolean;
  onSelect: (id: string) => void;
  onEdit: (r: CashRegister) => void;
  onDelete: (r: CashRegister) => void;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  if (registers.length === 0)
    return (
      <p className="p-4 text-sm text-muted-foreground">
        No cash registers found. Create one to get started.
      </p>
    );
  return (
    <Table>
      <TableHeader>
        <TableRow>
          {[
            ["register.name", "Name"],
            ["register.initial_balance", "Initial Balance"],
            ["register.total_encaissements", "Total Encaissements"],
            ["register.total_decaissements", "Total Décaissements"],
            ["register.current_balance", "Current Balance"],
            ["register.type", "Type"],
            ["register.methods", "Methods"],
            ["register.actions", "Actions"],
          ].map(([key, text]) => (
            <TableHead key={key}>{t(key, text)}</TableHead>
          ))}
        </TableRow>
      </TableHeader>
      <TableBody>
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
            <TableCell dir="ltr">{fmt(r.initialBalance)}</TableCell>
            <TableCell className="text-green-700" dir="ltr">
              +{fmt(r.totalIn)}
            </TableCell>
            <TableCell className="text-red-700" dir="ltr">
              -{fmt(r.totalOut)}
            </TableCell>
            <TableCell className="font-bold" dir="ltr" data-testid="register-balance">
              {fmt(r.currentBalance)}
            </TableCell>
            <TableCell>
              <Badge variant="secondary">Cash</Badge>
            </TableCell>
            <TableCell className="flex flex-wrap gap-1">
              {r.accept.map((m) => (
                <Badge key={m} variant="outline">
                  {t(`common.${m}`, m)}
                </Badge>
              ))}
            </TableCell>
            <TableCell onClick={(e) => e.stopPropagation()}>
              <Button
                variant="ghost"
                size="icon"
                aria-label={t("register.edit_register", "Edit Register")}
                onClick={() => onEdit(r)}
              >
                <Pencil className="size-4" aria-hidden="true" />
              </Button>
              {deletable(r.id) ? (
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={t("common.delete", "Delete")}
                  onClick={() => onDelete(r)}
                >
                  <Trash2 className="size-4" aria-hidden="true" />
                </Button>
              ) : null}
            </TableCell>
          </TableRow>
        ))}
      </TableBody>
    </Table>
  );
}

export function MovementsTable({
  rows,
  registerId,
  balances,
  onEdit,
  onDelete,
}: {
  rows: readonly CashMovement[];
  registerId: string;
  balances: readonly number[] | null;
  onEdit: (m: CashMovement) => void;
  onDelete: (m: CashMovement) => void;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { formatDate, formatTime } = useFormatters();
  if (rows.length === 0)
    return (
      <p className="p-4 text-center text-sm text-muted-foreground">
        {t("common.no_transactions", "No transactions found for this period.")}
      </p>
    );
  const heads: [string, string][] = [
    ["register.date", "Date"],
    ["register.type", "Type"],
    ["register.operation", "Operation"],
    ["register.encaissement", "Encaissement"],
    ["register.decaissement", "Décaissement"],
    ...(balances ? ([["register.solde", "Solde"]] as [string, string][]) : []),
    ["register.remarque", "Remarque"],
    ["register.reference", "Référence"],
    ["register.status", "Statut"],
    ["register.actions", "Actions"],
  ];
  return (
    <Table>
      <TableHeader>
        <TableRow>
          {heads.map(([key, text]) => (
            <TableHead key={key}>{t(key, text)}</TableHead>
          ))}
        </TableRow>
      </TableHeader>
      <TableBody>
        {rows.map((m, i) => {
          const incoming = isIncoming(m, registerId);
          const badge = operationBadge(m, registerId);
          const transfer = TRANSFER_KINDS_SHOWN.includes(m.operationType);
          const reference =
            m.relatedInvoiceRef || (m.relatedOrderId ? `#${m.relatedOrderId.slice(-6)}` : "");
          return (
            <TableRow key={m.id} data-testid="movement-row">
              <TableCell>
                <div>{formatDate(m.createdAt)}</div>
                <div className="text-xs text-muted-foreground">{formatTime(m.createdAt)}</div>
              </TableCell>
              <TableCell data-testid="movement-direction">
                {incoming ? (
                  <ArrowDownLeft className="inline size-4 text-green-600" aria-hidden="true" />
                ) : (
                  <ArrowUpRight className="inline size-4 text-red-600" aria-hidden="true" />
                )}
                {incoming ? "In" : "Out"}
              </TableCell>
              <TableCell>
                <span
                  className={cn("rounded px-2 py-0.5 text-xs font-medium", badge.colour)}
                  data-testid="movement-badge"
                >
                  {badge.text}
                </span>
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
                    {m.description.includes("UPDATED ON") ? (
                      <Badge variant="destructive">Edited</Badge>
                    ) : null}
                    {m.isSystemGenerated ? <Lock className="size-3" aria-hidden="true" /> : null}
                    {m.transferTransactionId ? (
                      <ArrowLeftRight className="size-3" aria-hidden="true" />
                    ) : null}
                    <span className="truncate">{m.description}</span>
                  </span>
                </Tooltip>
              </TableCell>
              <TableCell>
                {reference ? <Badge variant="outline">{reference}</Badge> : "-"}
              </TableCell>
              <TableCell>
                <Check className="size-4 text-green-600" aria-hidden="true" />
              </TableCell>
              <TableCell>
                {m.isSystemGenerated && !transfer ? (
                  <Lock className="size-4 text-muted-foreground" aria-hidden="true" />
                ) : (
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label={t("common.edit", "Edit")}
                    onClick={() => onEdit(m)}
                  >
                    <Pencil className="size-4" aria-hidden="true" />
                  </Button>
                )}
                {deletableByHand(m) ? (
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label={t("common.delete", "Delete")}
                    onClick={() => onDelete(m)}
                  >
                    <Trash2 className="size-4" aria-hidden="true" />
                  </Button>
                ) : null}
              </TableCell>
            </TableRow>
          );
        })}
      </TableBody>
    </Table>
  );
}
