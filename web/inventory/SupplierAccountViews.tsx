// What the supplier account's three tabs draw; the figures come from `supplierAccount`.
import { recordDate } from "../shell/recordFields";
import { fmtDate, useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  LabelledTable,
  TableCell,
  TableRow,
  TitledCard,
} from "../ui";
import type { AccountFigures, Share } from "./supplierAccount";
import type { LedgerEntry } from "./stockMath";
import type { PaymentStatus } from "./supplierPayments";

export interface AccountNames {
  user: (id: string) => string;
  register: (id: string) => string;
  method: (m: string) => string;
  kind: (e: LedgerEntry) => string;
}

/** A record's date in the UI language, "—" when it has none. */
function useDay() {
  const { language } = useTranslation();
  return (d: string, pattern = "MMM d, yyyy") =>
    d ? fmtDate(recordDate(d)!, pattern, language) : "—";
}
const cancelledClass = (cancelled: boolean) => (cancelled ? "opacity-60" : undefined);

function Figure({
  label,
  value,
  testId,
  tone,
}: {
  label: string;
  value: string;
  testId?: string;
  tone?: string;
}) {
  return (
    <Card>
      <CardContent className="p-4">
        <p className="text-sm text-muted-foreground">{label}</p>
        <p data-testid={testId} className={`text-xl font-semibold ${tone ?? ""}`}>
          {value}
        </p>
      </CardContent>
    </Card>
  );
}

function Shares({
  title,
  shares,
  label,
  testId,
}: {
  title: string;
  shares: Share[];
  label: (key: string) => string;
  testId: string;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  return (
    <TitledCard data-testid={testId} title={title} contentClassName="flex flex-col gap-1 text-sm">
      {!shares.length ? (
        <p className="text-muted-foreground">
          {t("inventory.supdetail.no_activity", "No activity yet.")}
        </p>
      ) : (
        shares.map((s) => (
          <p key={s.key} className="flex justify-between gap-2">
            <span>{s.key ? label(s.key) : "—"}</span>
            <span className="font-medium">{fmt(s.amount)}</span>
          </p>
        ))
      )}
    </TitledCard>
  );
}

export function AccountOverview({
  balance,
  creditLimit,
  figures,
  names,
}: {
  balance: number;
  creditLimit: number;
  figures: AccountFigures;
  names: AccountNames;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const day = useDay();
  const lastBy = names.user(figures.lastUserId);
  return (
    <div className="flex flex-col gap-3">
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <Figure
          label={t("inventory.supdetail.outstanding", "Outstanding Balance")}
          value={fmt(balance)}
          tone={balance > 0 ? "text-destructive" : undefined}
          testId="supplier-outstanding"
        />
        <Figure
          label={t("inventory.supdetail.total_purchases", "Total Purchases")}
          value={fmt(figures.purchases)}
          testId="supplier-purchases"
        />
        <Figure
          label={t("inventory.supdetail.total_paid", "Total Paid")}
          value={fmt(figures.paid)}
          tone="text-success"
          testId="supplier-paid"
        />
        <Figure
          label={t("inventory.supdetail.credit_available", "Credit Available")}
          value={creditLimit > 0 ? fmt(creditLimit - balance) : "—"}
        />
      </div>
      <div className="grid gap-3 md:grid-cols-2">
        <Shares
          title={t("inventory.supdetail.purchases_by_method", "Purchases by Method")}
          shares={figures.byMethod}
          label={names.method}
          testId="purchases-by-method"
        />
        <Shares
          title={t("inventory.supdetail.payments_by_register", "Payments by Register")}
          shares={figures.byRegister}
          label={names.register}
          testId="payments-by-register"
        />
      </div>
      <Card data-testid="recent-activity">
        <CardHeader>
          <CardTitle className="text-base">
            {t("inventory.supdetail.recent_activity", "Recent Activity")}
          </CardTitle>
          <p className="text-xs text-muted-foreground">
            {lastBy
              ? `${t("inventory.supdetail.last_tx_user", "Last transaction by")} ${lastBy} · `
              : ""}
            {t("inventory.supdetail.last_purchase", "Last Purchase")} {day(figures.lastPurchase)}
          </p>
        </CardHeader>
        <CardContent className="flex flex-col gap-2 text-sm">
          {!figures.recent.length ? (
            <p className="text-muted-foreground">
              {t("inventory.supdetail.no_activity", "No activity yet.")}
            </p>
          ) : (
            figures.recent.map((e) => (
              <div
                key={e.id}
                className={`flex justify-between gap-2 ${cancelledClass(e.cancelled) ?? ""}`}
                data-testid="activity-row"
              >
                <div>
                  <p className="font-medium">
                    {names.kind(e)}
                    {e.reference ? ` · ${e.reference}` : ""}
                  </p>
                  <p className="text-xs text-muted-foreground">
                    {[
                      day(e.date),
                      names.user(e.userId),
                      names.register(e.registerId),
                      e.method ? names.method(e.method) : "",
                    ]
                      .filter(Boolean)
                      .join(" · ")}
                  </p>
                </div>
                <div className="text-end">
                  <p className={e.debit ? undefined : "text-success"}>
                    {e.debit ? `+${fmt(e.debit)}` : `−${fmt(e.credit)}`}
                  </p>
                  <p className="text-xs text-muted-foreground">{fmt(e.balance)}</p>
                </div>
              </div>
            ))
          )}
        </CardContent>
      </Card>
    </div>
  );
}

export interface PurchaseRow {
  entry: LedgerEntry;
  paid: number;
  status: PaymentStatus;
}

export function PurchaseHistory({
  rows,
  names,
  onPrint,
}: {
  rows: PurchaseRow[];
  names: AccountNames;
  onPrint?: (row: PurchaseRow) => void;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const day = useDay();
  if (!rows.length) return <p>{t("inventory.supdetail.no_purchases", "No purchases yet.")}</p>;
  return (
    <LabelledTable
      labels={[
        t("inventory.supdetail.date", "Date"),
        t("inventory.supdetail.reference", "Reference"),
        t("inventory.supdetail.created_by", "Created By"),
        t("inventory.supdetail.register", "Cash Register"),
        t("inventory.supdetail.method", "Method"),
        t("inventory.supdetail.total", "Total"),
        t("inventory.supdetail.paid", "Paid"),
        t("inventory.supdetail.balance", "Balance"),
        t("inventory.recv.due_date", "Due Date"),
        t("inventory.supdetail.status", "Status"),
      ]}
      action={!!onPrint}
    >
      {rows.map((row) => {
        const r = row.entry.receipt!;
        return (
          <TableRow
            key={r.id}
            className={cancelledClass(row.entry.cancelled)}
            data-testid="purchase-row"
          >
            <TableCell>{day(r.date || r.created)}</TableCell>
            <TableCell>{r.reference || "—"}</TableCell>
            <TableCell>{names.user(r.userId) || "—"}</TableCell>
            <TableCell>{names.register(r.registerId) || "—"}</TableCell>
            <TableCell>{r.paymentMethod ? names.method(r.paymentMethod) : "—"}</TableCell>
            <TableCell>{fmt(r.totalValue)}</TableCell>
            <TableCell>{row.paid ? fmt(row.paid) : "—"}</TableCell>
            <TableCell>{fmt(Math.max(0, r.totalValue - row.paid))}</TableCell>
            <TableCell>{day(r.dueDate, "MMM d")}</TableCell>
            <TableCell>
              <Badge variant={row.status === "overdue" ? "destructive" : "secondary"}>
                {t(`inventory.recv.status.${row.status}`, row.status)}
              </Badge>
            </TableCell>
            {onPrint ? (
              <TableCell>
                <Button size="sm" variant="ghost" onClick={() => onPrint(row)}>
                  {t("inventory.recv.act.print", "Print")}
                </Button>
              </TableCell>
            ) : null}
          </TableRow>
        );
      })}
    </LabelledTable>
  );
}

export function FinancialHistory({
  entries,
  names,
  onVoid,
}: {
  /** Newest first. */
  entries: LedgerEntry[];
  names: AccountNames;
  onVoid?: (entry: LedgerEntry) => void;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const day = useDay();
  if (!entries.length) return <p>{t("inventory.supdetail.no_activity", "No activity yet.")}</p>;
  return (
    <LabelledTable
      labels={[
        t("inventory.supdetail.date", "Date"),
        t("inventory.supdetail.reference", "Reference"),
        t("inventory.supdetail.user", "User"),
        t("inventory.supdetail.register", "Cash Register"),
        t("inventory.supdetail.method", "Method"),
        t("inventory.supdetail.debit", "Debit"),
        t("inventory.supdetail.credit", "Credit"),
        t("inventory.supdetail.balance", "Balance"),
      ]}
      action={!!onVoid}
    >
      {entries.map((e) => (
        <TableRow key={e.id} data-testid="ledger-row" className={cancelledClass(e.cancelled)}>
          <TableCell>{day(e.date)}</TableCell>
          <TableCell>
            {names.kind(e)}
            {e.reference ? ` · ${e.reference}` : ""}
            {e.cancelled ? ` (${t("inventory.recv.status.cancelled", "Cancelled")})` : ""}
          </TableCell>
          <TableCell>{names.user(e.userId) || "—"}</TableCell>
          <TableCell>{names.register(e.registerId) || "—"}</TableCell>
          <TableCell>{e.method ? names.method(e.method) : "—"}</TableCell>
          <TableCell>{e.debit ? fmt(e.debit) : ""}</TableCell>
          <TableCell>{e.credit ? fmt(e.credit) : ""}</TableCell>
          <TableCell>{fmt(e.balance)}</TableCell>
          {onVoid ? (
            <TableCell>
              {e.payment && !e.cancelled ? (
                <Button
                  size="sm"
                  variant="ghost"
                  data-testid="payment-void"
                  onClick={() => onVoid(e)}
                >
                  {t("inventory.supdetail.void", "Void")}
                </Button>
              ) : null}
            </TableCell>
          ) : null}
        </TableRow>
      ))}
    </LabelledTable>
  );
}
