import { recordDate } from "../shell/recordFields";
import { useCallback, useEffect, useState } from "react";
import { todayRange, type DateRange } from "../format/dateRanges";
import { fmtDate, useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  ConfirmDialog,
  DateRangePicker,
  FormDialog,
  Skeleton,
} from "../ui";
import { stockReceiptsApi } from "./inventoryApi";
import type { StockReceipt } from "./inventoryRecords";
import { rangeBounds, showError } from "./pageParts";
import { printReceipt } from "./receiptPrint";
import { cancelReceipt, getReceiptsPaidMap, paymentStatusOf } from "./supplierPayments";
import { useInventoryStore } from "./useInventoryStore";

export type ReceiptRow = StockReceipt & { paid: number };
const STATUS: Record<string, string> = {
  paid: "Paid",
  partial: "Partial",
  unpaid: "Unpaid",
  overdue: "Overdue",
  cancelled: "Cancelled",
};

/** The receipts of a period with their payment status, and what can be done with each. */
export function RecentReceipts({
  reloadSignal,
  onEdit,
  onDuplicate,
  onCancelled,
}: {
  reloadSignal: number;
  onEdit: (r: ReceiptRow) => void;
  onDuplicate: (r: ReceiptRow) => void;
  onCancelled: (r: ReceiptRow) => void;
}) {
  const { t, language } = useTranslation();
  const { fmt } = useCurrency();
  const { suppliers, ingredients } = useInventoryStore();
  const [range, setRange] = useState<DateRange | undefined>(todayRange);
  const [rows, setRows] = useState<ReceiptRow[] | null>(null);
  const [page, setPage] = useState({ page: 1, totalPages: 1, totalItems: 0 });
  const [viewing, setViewing] = useState<ReceiptRow | null>(null);
  const [cancelling, setCancelling] = useState<ReceiptRow | null>(null);

  const load = useCallback(
    async (n: number) => {
      const bounds = rangeBounds(range);
      if (!bounds) return;
      try {
        const answer = await stockReceiptsApi.getByRangePaged(bounds.from, bounds.to, n, 20);
        const paid = await getReceiptsPaidMap(answer.items.map((r) => r.id));
        const loaded = answer.items.map((r) => ({ ...r, paid: paid.get(r.id) ?? 0 }));
        setRows((old) => (n === 1 ? loaded : [...(old ?? []), ...loaded]));
        setPage({
          page: answer.page,
          totalPages: answer.totalPages,
          totalItems: answer.totalItems,
        });
      } catch {
        // A failed load leaves the list as it was.
      }
    },
    [range],
  );
  useEffect(() => void load(1), [load, reloadSignal]);

  const supplierName = (id: string) => suppliers.find((s) => s.id === id)?.name;
  const ingredientName = (id: string) => ingredients.find((i) => i.id === id)?.name ?? id;
  const cancel = async () => {
    const r = cancelling;
    setCancelling(null);
    if (!r) return;
    try {
      await cancelReceipt(r.id);
      toast({ title: t("inventory.recv.cancelled_toast", "Receipt cancelled.") });
      onCancelled(r);
      void useInventoryStore.getState().fetchAll(true);
    } catch (error) {
      showError(t, error);
    }
  };

  return (
    <Card data-testid="recent-receipts">
      <CardHeader>
        <CardTitle>
          {t("inventory.recv.history", "Recent Receipts")}
          {page.totalItems > 0 ? ` (${page.totalItems})` : ""}
        </CardTitle>
        <DateRangePicker value={range} onChange={setRange} />
      </CardHeader>
      <CardContent className="flex flex-col gap-2">
        {rows === null ? (
          Array.from({ length: 3 }, (_, i) => <Skeleton key={i} className="h-16" />)
        ) : !rows.length ? (
          <p className="text-muted-foreground">
            {t("inventory.reports.empty", "No data for this range.")}
          </p>
        ) : (
          rows.map((r) => {
            const status = paymentStatusOf(r, r.paid);
            const active = r.status !== "cancelled";
            return (
              <div
                key={r.id}
                data-testid="receipt-card"
                className={active ? "rounded-md border p-2" : "rounded-md border p-2 opacity-60"}
              >
                <div className="flex justify-between gap-2">
                  <p className="font-medium">
                    {supplierName(r.supplierId) ?? (r.reference || "—")}
                  </p>
                  <Badge
                    variant={
                      status === "paid"
                        ? "success"
                        : status === "overdue" || status === "cancelled"
                          ? "destructive"
                          : "secondary"
                    }
                  >
                    {t(`inventory.recv.status.${status}`, STATUS[status])}
                  </Badge>
                </div>
                <p className="text-xs text-muted-foreground">
                  {[
                    r.reference && `#${r.reference}`,
                    r.supplierRef,
                    r.date && fmtDate(recordDate(r.date)!, "PP", language),
                  ]
                    .filter(Boolean)
                    .join(" · ")}
                </p>
                <p className="text-sm font-semibold">{fmt(r.totalValue)}</p>
                <div className="mt-1 flex flex-wrap gap-1">
                  <Button size="sm" variant="ghost" onClick={() => setViewing(r)}>
                    {t("inventory.recv.act.view", "View")}
                  </Button>
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => void printReceipt(r, r.paid, { suppliers, ingredients }, t, fmt)}
                  >
                    {t("inventory.recv.act.print", "Print")}
                  </Button>
                  {active ? (
                    <Button
                      size="sm"
                      variant="ghost"
                      data-testid="receipt-edit"
                      onClick={() => onEdit(r)}
                    >
                      {t("inventory.recv.act.edit", "Edit")}
                    </Button>
                  ) : null}
                  <Button size="sm" variant="ghost" onClick={() => onDuplicate(r)}>
                    {t("inventory.recv.act.duplicate", "Duplicate")}
                  </Button>
                  {active ? (
                    <Button
                      size="sm"
                      variant="ghost"
                      data-testid="receipt-cancel"
                      onClick={() => setCancelling(r)}
                    >
                      {t("inventory.recv.act.cancel", "Cancel")}
                    </Button>
                  ) : null}
                </div>
              </div>
            );
          })
        )}
        {page.page < page.totalPages ? (
          <Button variant="outline" onClick={() => void load(page.page + 1)}>
            {t("inventory.recv.load_more", "Load more")}
          </Button>
        ) : null}
      </CardContent>
      <FormDialog
        open={!!viewing}
        onOpenChange={(o) => !o && setViewing(null)}
        title={t("inventory.recv.view_title", "Receipt Details")}
      >
        {viewing ? (
          <div className="flex flex-col gap-1 text-sm">
            <p>{supplierName(viewing.supplierId) ?? "—"}</p>
            {viewing.reference ? (
              <p>
                {t("inventory.recv.invoice_number", "Invoice Number")}: {viewing.reference}
              </p>
            ) : null}
            <p>{viewing.date ? fmtDate(recordDate(viewing.date)!, "PP", language) : "—"}</p>
            {viewing.items.map((l, i) => (
              <p key={i}>
                {ingredientName(l.ingredientId)}: {l.qty} × {fmt(l.unitCost)} ={" "}
                {fmt(l.qty * l.unitCost)}
              </p>
            ))}
            <p className="font-semibold">
              {t("inventory.recv.grand_total", "Total Value")}: {fmt(viewing.totalValue)}
            </p>
            <p>
              {t("inventory.recv.view_payments", "Payments")}: {fmt(viewing.paid)}
            </p>
          </div>
        ) : null}
      </FormDialog>
      <ConfirmDialog
        open={!!cancelling}
        onOpenChange={(o) => !o && setCancelling(null)}
        title={t("inventory.recv.act.cancel", "Cancel")}
        description={t(
          "inventory.recv.cancel_confirm",
          "Cancel this receipt? The stock it added will be reversed.",
        )}
        cancelLabel={t("inventory.common.cancel", "Cancel")}
        confirmLabel={t("inventory.recv.act.cancel", "Cancel")}
        destructive
        onConfirm={() => void cancel()}
      />
    </Card>
  );
}
