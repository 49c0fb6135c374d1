// The registers and the movements as cards, for narrow screens: the same figures as the tables,
// without a sideways scroll.
import { Check, Wallet } from "lucide-react";
import { useCurrency, useFormatters } from "../format";
import { useTranslation } from "../i18n/translation";
import { Badge, Card, cn } from "../ui";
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

function Figure({
  label,
  value,
  className,
  testId,
}: {
  label: string;
  value: string;
  className?: string;
  testId?: string;
}) {
  return (
    <div className="flex min-w-0 flex-col">
      <span className="text-xs text-muted-foreground">{label}</span>
      <span
        className={cn("whitespace-nowrap font-medium", className)}
        dir="ltr"
        data-testid={testId}
      >
        {value}
      </span>
    </div>
  );
}

export function RegisterCards({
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
  return (
    <ul className="flex flex-col gap-2">
      {registers.map((r) => (
        <li key={r.id}>
          <Card
            data-testid="register-card"
            className={cn("flex flex-col gap-2 p-3", r.id === selectedId && "bg-accent")}
          >
            <button
              type="button"
              className="flex flex-col gap-2 text-start"
              aria-pressed={r.id === selectedId}
              onClick={() => onSelect(r.id)}
            >
              <span className="flex w-full items-center gap-2 font-medium">
                <Wallet className="size-4" aria-hidden="true" />
                <span className="min-w-0 flex-1 truncate" title={r.name}>
                  {r.name}
                </span>
                <span
                  className="shrink-0 whitespace-nowrap font-bold"
                  dir="ltr"
                  data-testid="register-balance"
                >
                  {fmt(r.currentBalance)}
                </span>
              </span>
              <span className="flex w-full flex-wrap gap-x-4 gap-y-2 text-sm">
                <Figure
                  label={t("register.initial_balance", "Initial Balance")}
                  value={fmt(r.initialBalance)}
                />
                <Figure
                  label={t("register.total_encaissements", "Total Cash In")}
                  value={flowText(flows[r.id], "cashIn", fmt)}
                  className="text-green-700"
                  testId="register-cash-in"
                />
                <Figure
                  label={t("register.total_decaissements", "Total Cash Out")}
                  value={flowText(flows[r.id], "cashOut", fmt)}
                  className="text-red-700"
                  testId="register-cash-out"
                />
              </span>
            </button>
            <div className="flex flex-wrap items-center gap-1">
              <Badge variant="secondary">{t("common.cash", "Cash")}</Badge>
              {r.accept.map((m) => (
                <Badge key={m} variant="outline">
                  {t(`common.${m}`, m)}
                </Badge>
              ))}
              {editable ? (
                <span className="ms-auto">
                  <RegisterActions
                    register={r}
                    deletable={deletable(r.id)}
                    onEdit={onEdit}
                    onDelete={onDelete}
                  />
                </span>
              ) : null}
            </div>
          </Card>
        </li>
      ))}
    </ul>
  );
}

export function MovementCards({ rows, registerId, balances, onEdit, onDelete }: MovementListProps) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { formatDate, formatTime } = useFormatters();
  if (rows.length === 0) return <NoMovements />;
  return (
    <ul className="flex flex-col gap-2">
      {rows.map((m, i) => {
        const incoming = isIncoming(m, registerId);
        const reference = shownReference(m);
        return (
          <li key={m.id}>
            <Card data-testid="movement-card" className="flex items-start gap-3 p-3">
              <span
                className={cn(
                  "flex size-8 shrink-0 items-center justify-center rounded-full",
                  incoming ? "bg-green-100" : "bg-red-100",
                )}
                data-testid="movement-direction"
                data-direction={incoming ? "in" : "out"}
              >
                <DirectionArrow incoming={incoming} />
              </span>
              <div className="flex min-w-0 flex-1 flex-col gap-1">
                <div className="flex items-center gap-2">
                  <EditedBadge movement={m} />
                  <span className="truncate font-medium" title={m.description}>
                    {m.description}
                  </span>
                  <OperationBadge movement={m} registerId={registerId} />
                </div>
                <span className="text-xs text-muted-foreground">
                  {formatDate(m.createdAt)} • {formatTime(m.createdAt)}
                </span>
                <div className="flex flex-wrap items-center gap-2">
                  {reference ? <Badge variant="outline">{reference}</Badge> : null}
                  <MovementIcons movement={m} />
                  <Check className="size-4 text-green-600" aria-hidden="true" />
                </div>
              </div>
              <div className="flex flex-col items-end gap-1">
                <span
                  className={cn("font-bold", incoming ? "text-green-700" : "text-red-700")}
                  dir="ltr"
                  data-testid="movement-amount"
                >
                  {incoming ? "+" : "-"}
                  {fmt(m.amount)}
                </span>
                {balances ? (
                  <span className="text-xs text-muted-foreground">
                    {t("register.solde", "Balance")}: <span dir="ltr">{fmt(balances[i])}</span>
                  </span>
                ) : null}
                <span className="flex">
                  <MovementActions movement={m} onEdit={onEdit} onDelete={onDelete} />
                </span>
              </div>
            </Card>
          </li>
        );
      })}
    </ul>
  );
}
