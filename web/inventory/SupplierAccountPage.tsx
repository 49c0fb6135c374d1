import { recordDate } from "../catalogue/recordFields";
import { format } from "date-fns";
import { useCallback, useEffect, useMemo, useState } from "react";
import { Link, useSearchParams } from "react-router";
import { saveTextFile } from "../catalogue/menuTools";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { usePermission } from "../shell/access/usePermission";
import { useUserStore } from "../shell/access/userStore";
import type { DateRange } from "../shell/dateRanges";
import { useCurrency } from "../shell/format";
import { isRightToLeft, useTranslation } from "../shell/i18n";
import { toast } from "../shell/providers/toast";
import {
  Badge,
  Button,
  Card,
  CardContent,
  DateRangePicker,
  Dialog,
  DialogContent,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Field,
  Input,
  Select,
  Spinner,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
} from "../ui";
import { printSupplierStatement } from "../customers/statements/statementTicket";
import { stockReceiptsApi } from "./inventoryApi";
import { printReceipt } from "./receiptPrint";
import { RegisterSelect } from "./RegisterSelect";
import type { StockReceipt } from "./inventoryRecords";
import { InventoryShell } from "./InventoryShell";
import { rangeBounds, showError } from "./pageParts";
import {
  buildLedger,
  escapeHtml,
  statementCsv,
  statementFileName,
  typedNumber,
  type LedgerEntry,
} from "./stockMath";
import {
  applyToOpen,
  balanceOf,
  EPSILON,
  getReceiptsPaidMap,
  paymentStatusOf,
  recordSupplierPayment,
  supplierPaymentsApi,
  voidSupplierPayment,
  type SupplierPayment,
} from "./supplierPayments";
import { useInventoryStore } from "./useInventoryStore";

const KIND: Record<string, string> = {
  receipt: "Purchase",
  payment: "Payment",
  return: "Return",
  credit: "Credit",
};
const METHOD: Record<string, string> = {
  cash: "Cash",
  card: "Card",
  ewallet: "E-wallet",
  other: "Other",
};

export default function SupplierAccountPage() {
  return (
    <InventoryShell>
      <Account />
    </InventoryShell>
  );
}

function Account() {
  const { t, language } = useTranslation();
  const { fmt } = useCurrency();
  const { check } = usePermission();
  const [params] = useSearchParams();
  const id = params.get("id") ?? "";
  const { suppliers, ingredients } = useInventoryStore();
  const registers = useCashRegisterStore((s) => s.registers);
  const { users, currentUser } = useUserStore();
  const supplier = suppliers.find((s) => s.id === id);
  const [data, setData] = useState<{
    receipts: StockReceipt[];
    payments: SupplierPayment[];
    paid: Map<string, number>;
  } | null>(null);
  const [range, setRange] = useState<DateRange | undefined>();
  const [paying, setPaying] = useState(false);
  const manage = check("inventory.suppliers.manage") || check("inventory.edit");

  const load = useCallback(async () => {
    if (!id) return;
    setData(null);
    try {
      const [receipts, payments] = await Promise.all([
        stockReceiptsApi.getBySupplier(id),
        supplierPaymentsApi.getBySupplier(id),
      ]);
      setData({ receipts, payments, paid: await getReceiptsPaidMap(receipts.map((r) => r.id)) });
    } catch {
      setData({ receipts: [], payments: [], paid: new Map() });
    }
  }, [id]);
  useEffect(() => void load(), [load]);
  useEffect(() => {
    if (!useCashRegisterStore.getState().registers.length)
      void useCashRegisterStore
        .getState()
        .syncRegisters()
        .catch(() => {});
    if (!useUserStore.getState().users.length)
      void useUserStore
        .getState()
        .syncUsers()
        .catch(() => {});
  }, []);

  const ledger = useMemo(
    () =>
      data && supplier ? buildLedger(supplier.openingBalance, data.receipts, data.payments) : [],
    [data, supplier],
  );
  const bounds = rangeBounds(range);
  const passes = (date: string) => {
    if (!bounds) return true;
    const when = recordDate(date)?.getTime() ?? NaN;
    return when >= new Date(bounds.from).getTime() && when <= new Date(bounds.to).getTime();
  };
  const filtered = ledger.filter((e) => passes(e.date));
  if (!id || (!supplier && suppliers.length))
    return <p>{t("inventory.sup.empty_title", "No suppliers yet")}</p>;
  if (!supplier) return <Spinner />;

  const balance = data ? balanceOf(supplier, data.receipts, data.payments) : 0;
  const userName = (uid: string) => {
    const u = users.find((x) => x.id === uid);
    return uid ? u?.name || u?.username || uid.slice(-5) : "";
  };
  const registerName = (rid: string) =>
    rid ? (registers.find((r) => r.id === rid)?.name ?? rid.slice(-5)) : "";
  const kind = (e: LedgerEntry) => t(`inventory.supdetail.kind.${e.kind}`, KIND[e.kind]);
  const method = (m: string) => t(`inventory.recv.method.${m}`, METHOD[m] ?? m);
  const purchases = filtered
    .filter((e) => e.kind === "receipt" && !e.cancelled)
    .reduce((s, e) => s + e.debit, 0);
  const paidTotal = filtered
    .filter((e) => e.kind !== "receipt" && !e.cancelled)
    .reduce((s, e) => s + e.credit, 0);

  const exportCsv = async () => {
    const csv = statementCsv(filtered, { user: userName, register: registerName, kind, method });
    const saved = await saveTextFile(
      csv,
      statementFileName(supplier.name),
      "text/csv;charset=utf-8",
    );
    if (!saved.ok) showError(t, new Error(saved.message));
  };
  // Without a statement printer the statement prints as an HTML page from a hidden frame.
  const printHtml = () => {
    const rows = filtered
      .map(
        (e) =>
          `<tr><td>${escapeHtml(e.date.slice(0, 10))}</td><td>${escapeHtml(kind(e) + (e.reference ? " — " + e.reference : ""))}${e.cancelled ? " (" + escapeHtml(t("inventory.recv.status.cancelled", "Cancelled")) + ")" : ""}</td><td>${escapeHtml(userName(e.userId) || "—")}</td><td>${escapeHtml(registerName(e.registerId) || "—")}</td><td>${escapeHtml(e.method ? method(e.method) : "—")}</td><td>${e.debit ? e.debit.toFixed(2) : ""}</td><td>${e.credit ? e.credit.toFixed(2) : ""}</td><td>${e.balance.toFixed(2)}</td></tr>`,
      )
      .join("");
    const html = `<!doctype html><html dir="${isRightToLeft(language) ? "rtl" : "ltr"}"><head><meta charset="utf-8"><title>${escapeHtml(supplier.name)}</title></head><body><h2>${escapeHtml(supplier.name)} — ${escapeHtml(t("inventory.supdetail.tab.financial", "Financial History"))}</h2><p>${escapeHtml(t("common.user", "User"))}: ${escapeHtml(currentUser?.name ?? "Unknown")}</p><p>${escapeHtml(t("inventory.supdetail.outstanding", "Outstanding Balance"))}: <b>${escapeHtml(fmt(balance))}</b></p><table border="1" cellspacing="0" cellpadding="4"><tr><th>Date</th><th>Reference</th><th>User</th><th>Cash Register</th><th>Method</th><th>Debit</th><th>Credit</th><th>Balance</th></tr>${rows}</table></body></html>`;
    const frame = document.createElement("iframe");
    frame.style.display = "none";
    document.body.appendChild(frame);
    frame.contentDocument?.write(html);
    frame.contentDocument?.close();
    frame.contentWindow?.print();
    setTimeout(() => frame.remove(), 1000);
  };
  const printStatement = () => {
    const from = range?.from;
    void printSupplierStatement(
      {
        rows: filtered.map((e) => ({
          id: e.id,
          date: recordDate(e.date)!,
          type: e.debit > 0 ? ("order" as const) : ("payment" as const),
          description: kind(e) + (e.reference ? ` ${e.reference}` : ""),
          amount: e.debit > 0 ? e.debit : e.credit,
          totalPaid: 0,
          balance: e.balance,
          status: e.cancelled ? ("cancelled" as const) : ("completed" as const),
        })),
        period: from ? { from, to: range?.to ?? from } : undefined,
        totals: { charges: purchases, payments: paidTotal, balance },
      },
      {
        t,
        fmt,
        toast,
        supplierName: supplier.name,
        generatedBy: currentUser?.name,
        filtersLabel: bounds ? `${bounds.from.slice(0, 10)} → ${bounds.to.slice(0, 10)}` : "",
        fallback: printHtml,
      },
    );
  };
  const voidPayment = async (p: SupplierPayment) => {
    if (
      !window.confirm(
        t(
          "inventory.supdetail.void_confirm",
          "Void this payment? The amount returns to the register.",
        ),
      )
    )
      return;
    try {
      await voidSupplierPayment(p.id);
      toast({ title: t("inventory.supdetail.voided", "Payment voided.") });
      void load();
    } catch (error) {
      showError(t, error);
    }
  };
  const day = (d: string) => (d ? format(recordDate(d)!, "MMM d, yyyy") : "—");

  return (
    <div className="flex flex-col gap-3" data-testid="supplier-account">
      <div className="flex flex-wrap items-center gap-2">
        <Link className="text-sm underline" to="/inventory/suppliers">
          {t("inventory.common.back", "Back")}
        </Link>
        <h2 className="flex-1 text-lg font-semibold">
          {supplier.name}{" "}
          <span className="text-sm text-muted-foreground">
            {[supplier.phone, supplier.email].filter(Boolean).join(" · ")}
          </span>
        </h2>
        {check("reports.export") ? (
          <Button variant="outline" data-testid="statement-export" onClick={() => void exportCsv()}>
            {t("inventory.reports.export", "Export")}
          </Button>
        ) : null}
        {check("inventory.view") ? (
          <Button variant="outline" onClick={printStatement}>
            {t("inventory.supdetail.print_statement", "Print Statement")}
          </Button>
        ) : null}
        {manage ? (
          <Button data-testid="record-payment" onClick={() => setPaying(true)}>
            {t("inventory.supdetail.record_payment", "Record Payment")}
          </Button>
        ) : null}
      </div>
      <DateRangePicker value={range} onChange={setRange} />
      <Tabs defaultValue="overview">
        <TabsList>
          <TabsTrigger value="overview">
            {t("inventory.supdetail.tab.overview", "Overview")}
          </TabsTrigger>
          <TabsTrigger value="purchases">
            {t("inventory.supdetail.tab.purchases", "Purchase History")}
          </TabsTrigger>
          <TabsTrigger value="financial">
            {t("inventory.supdetail.tab.financial", "Financial History")}
          </TabsTrigger>
        </TabsList>
        <TabsContent value="overview">
          {!data ? (
            <Spinner />
          ) : (
            <div className="grid gap-3 sm:grid-cols-4">
              <Figure
                label={t("inventory.supdetail.outstanding", "Outstanding Balance")}
                value={fmt(balance)}
                testId="supplier-outstanding"
              />
              <Figure
                label={t("inventory.supdetail.total_purchases", "Total Purchases")}
                value={fmt(purchases)}
              />
              <Figure
                label={t("inventory.supdetail.total_paid", "Total Paid")}
                value={fmt(paidTotal)}
              />
              <Figure
                label={t("inventory.supdetail.credit_available", "Credit Available")}
                value={supplier.creditLimit > 0 ? fmt(supplier.creditLimit - balance) : "—"}
              />
            </div>
          )}
        </TabsContent>
        <TabsContent value="purchases">
          {!data ? (
            <Spinner />
          ) : !data.receipts.length ? (
            <p>{t("inventory.supdetail.no_purchases", "No purchases yet.")}</p>
          ) : (
            <Table>
              <TableHeader>
                <TableRow>
                  <TableHead>{t("inventory.supdetail.date", "Date")}</TableHead>
                  <TableHead>{t("inventory.supdetail.reference", "Reference")}</TableHead>
                  <TableHead>{t("inventory.supdetail.total", "Total")}</TableHead>
                  <TableHead>{t("inventory.supdetail.paid", "Paid")}</TableHead>
                  <TableHead>{t("inventory.supdetail.balance", "Balance")}</TableHead>
                  <TableHead />
                  <TableHead>{t("inventory.supdetail.status", "Status")}</TableHead>
                </TableRow>
              </TableHeader>
              <TableBody>
                {data.receipts
                  .filter((r) => passes(r.date || r.created))
                  .map((r) => {
                    const paid = data.paid.get(r.id) ?? 0;
                    const status = paymentStatusOf(r, paid);
                    return (
                      <TableRow
                        key={r.id}
                        className={r.status === "cancelled" ? "opacity-60" : undefined}
                      >
                        <TableCell>{day(r.date || r.created)}</TableCell>
                        <TableCell>{r.reference || "—"}</TableCell>
                        <TableCell>{fmt(r.totalValue)}</TableCell>
                        <TableCell>{paid ? fmt(paid) : "—"}</TableCell>
                        <TableCell>{fmt(Math.max(0, r.totalValue - paid))}</TableCell>
                        <TableCell>
                          <Button
                            size="sm"
                            variant="ghost"
                            onClick={() =>
                              void printReceipt(r, paid, { suppliers, ingredients }, t, fmt)
                            }
                          >
                            {t("inventory.recv.act.print", "Print")}
                          </Button>
                        </TableCell>
                        <TableCell>
                          <Badge variant={status === "overdue" ? "destructive" : "secondary"}>
                            {t(`inventory.recv.status.${status}`, status)}
                          </Badge>
                        </TableCell>
                      </TableRow>
                    );
                  })}
              </TableBody>
            </Table>
          )}
        </TabsContent>
        <TabsContent value="financial">
          {!data ? (
            <Spinner />
          ) : !filtered.length ? (
            <p>{t("inventory.supdetail.no_activity", "No activity yet.")}</p>
          ) : (
            <Table>
              <TableHeader>
                <TableRow>
                  <TableHead>{t("inventory.supdetail.date", "Date")}</TableHead>
                  <TableHead>{t("inventory.supdetail.reference", "Reference")}</TableHead>
                  <TableHead>{t("inventory.supdetail.user", "User")}</TableHead>
                  <TableHead>{t("inventory.supdetail.register", "Cash Register")}</TableHead>
                  <TableHead>{t("inventory.supdetail.method", "Method")}</TableHead>
                  <TableHead>{t("inventory.supdetail.debit", "Debit")}</TableHead>
                  <TableHead>{t("inventory.supdetail.credit", "Credit")}</TableHead>
                  <TableHead>{t("inventory.supdetail.balance", "Balance")}</TableHead>
                  <TableHead />
                </TableRow>
              </TableHeader>
              <TableBody>
                {[...filtered].reverse().map((e) => (
                  <TableRow
                    key={e.id}
                    data-testid="ledger-row"
                    className={e.cancelled ? "opacity-60" : undefined}
                  >
                    <TableCell>{day(e.date)}</TableCell>
                    <TableCell>
                      {kind(e)}
                      {e.reference ? ` · ${e.reference}` : ""}
                      {e.cancelled ? ` (${t("inventory.recv.status.cancelled", "Cancelled")})` : ""}
                    </TableCell>
                    <TableCell>{userName(e.userId) || "—"}</TableCell>
                    <TableCell>{registerName(e.registerId) || "—"}</TableCell>
                    <TableCell>{e.method ? method(e.method) : "—"}</TableCell>
                    <TableCell>{e.debit ? fmt(e.debit) : ""}</TableCell>
                    <TableCell>{e.credit ? fmt(e.credit) : ""}</TableCell>
                    <TableCell>{fmt(e.balance)}</TableCell>
                    <TableCell>
                      {manage && e.payment && !e.cancelled ? (
                        <Button
                          size="sm"
                          variant="ghost"
                          data-testid="payment-void"
                          onClick={() => void voidPayment(e.payment!)}
                        >
                          {t("inventory.supdetail.void", "Void")}
                        </Button>
                      ) : null}
                    </TableCell>
                  </TableRow>
                ))}
              </TableBody>
            </Table>
          )}
        </TabsContent>
      </Tabs>
      <PaymentDialog
        open={paying}
        onOpenChange={setPaying}
        supplierId={supplier.id}
        receipts={data?.receipts ?? []}
        paid={data?.paid ?? new Map()}
        onDone={() => void load()}
      />
    </div>
  );
}

function Figure({ label, value, testId }: { label: string; value: string; testId?: string }) {
  return (
    <Card>
      <CardContent className="p-4">
        <p className="text-sm text-muted-foreground">{label}</p>
        <p data-testid={testId} className="text-xl font-semibold">
          {value}
        </p>
      </CardContent>
    </Card>
  );
}

function PaymentDialog({
  open,
  onOpenChange,
  supplierId,
  receipts,
  paid,
  onDone,
}: {
  open: boolean;
  onOpenChange: (o: boolean) => void;
  supplierId: string;
  receipts: StockReceipt[];
  paid: Map<string, number>;
  onDone: () => void;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const registers = useCashRegisterStore((s) => s.registers);
  const [amount, setAmount] = useState("");
  const [method, setMethod] = useState("cash");
  const [registerId, setRegisterId] = useState("");
  const [note, setNote] = useState("");
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (open) {
      setAmount("");
      setMethod("cash");
      setNote("");
    }
  }, [open]);
  const open_ = receipts
    .filter((r) => r.status !== "cancelled" && r.totalValue - (paid.get(r.id) ?? 0) > EPSILON)
    .sort((a, b) => ((a.date || a.created) < (b.date || b.created) ? -1 : 1));
  const a = Math.max(0, typedNumber(amount));
  const { applied, onAccount } = applyToOpen(
    a,
    open_.map((r) => ({ id: r.id, open: r.totalValue - (paid.get(r.id) ?? 0) })),
  );
  const save = async () => {
    if (saving || !(a > 0) || !registerId) return;
    setSaving(true);
    try {
      await recordSupplierPayment({
        supplierId,
        amount: a,
        method,
        registerId,
        note,
        allocations: applied.filter((x) => x.amount > EPSILON),
      });
      toast({ title: t("inventory.supdetail.pay.success", "Payment recorded.") });
      onOpenChange(false);
      onDone();
    } catch (error) {
      showError(t, error);
    } finally {
      setSaving(false);
    }
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent aria-describedby={undefined} data-testid="payment-dialog">
        <DialogHeader>
          <DialogTitle>{t("inventory.supdetail.pay.title", "Record Supplier Payment")}</DialogTitle>
        </DialogHeader>
        <Field label={t("inventory.supdetail.pay.amount", "Amount")}>
          <Input
            data-testid="payment-amount"
            inputMode="decimal"
            value={amount}
            onChange={(e) => setAmount(e.target.value)}
          />
        </Field>
        <Field label={t("inventory.supdetail.pay.method", "Method")}>
          <Select
            value={method}
            onValueChange={setMethod}
            options={["cash", "card", "ewallet"].map((m) => ({
              value: m,
              label: t(`inventory.recv.method.${m}`, METHOD[m]),
            }))}
          />
        </Field>
        <Field label={t("inventory.supdetail.pay.register", "Cash Register")}>
          <RegisterSelect
            registers={registers.filter((r) => r.status === "active")}
            method={method}
            value={registerId}
            onChange={setRegisterId}
          />
        </Field>
        <Field label={t("inventory.supdetail.pay.note", "Note")}>
          <Input value={note} onChange={(e) => setNote(e.target.value)} />
        </Field>
        <p className="font-medium">{t("inventory.supdetail.pay.allocate", "Apply to invoices")}</p>
        {!open_.length ? (
          <p className="text-sm">
            {t("inventory.supdetail.pay.no_open", "No open invoices — kept as on-account credit.")}
          </p>
        ) : (
          open_.map((r, i) => (
            <p key={r.id} className="text-sm">
              {r.reference || (r.date ? format(recordDate(r.date)!, "MMM d") : r.id.slice(-5))}:{" "}
              {fmt(r.totalValue - (paid.get(r.id) ?? 0))} →{" "}
              <span className={applied[i].amount > 0 ? "font-semibold" : ""}>
                {fmt(applied[i].amount)}
              </span>
            </p>
          ))
        )}
        {onAccount > EPSILON ? (
          <p className="text-sm">
            {t("inventory.supdetail.pay.on_account", "On-account credit: {{amount}}", {
              amount: fmt(onAccount),
            })}
          </p>
        ) : null}
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            {t("inventory.common.cancel", "Cancel")}
          </Button>
          <Button
            data-testid="payment-save"
            loading={saving}
            disabled={!(a > 0) || !registerId}
            onClick={() => void save()}
          >
            {t("inventory.supdetail.pay.save", "Record Payment")}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
