import type { ReactNode } from "react";
import { fmtDate } from "../shell/dateLocale";
import type { Translate } from "../shell/i18n";
import {
  Button,
  Dialog,
  DialogContent,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Spinner,
  cn,
} from "../ui";
import { Masked } from "./Masked";
import type { SalesFigures } from "./reportsApi";

export function NetCalculationDialog({
  open,
  onOpenChange,
  f,
  start,
  end,
  allowed,
  fmt,
  t,
  language,
  filters,
  saving,
  onSave,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  f: SalesFigures | null;
  start: Date;
  end: Date;
  allowed: boolean;
  fmt: (n: number) => string;
  t: Translate;
  language: string;
  filters: ReactNode;
  saving: boolean;
  onSave: (andPrint: boolean) => void;
}) {
  const when = (d: Date) => fmtDate(d, "d MMM yyyy, HH:mm", language);
  const row = (label: string, value: number | undefined, sign = "", className?: string) => (
    <div className={cn("flex justify-between gap-2 text-sm", className)}>
      <span>{label}</span>
      <Masked value={value} allowed={allowed} fmt={fmt} sign={sign} />
    </div>
  );
  const diff = f?.cashDifference ?? 0;
  const tone =
    Math.abs(diff) < 0.005 ? "text-success" : diff < 0 ? "text-destructive" : "text-warning";
  const blocked = saving || !f;
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent size="xl" aria-describedby={undefined} data-testid="net-calculation">
        <DialogHeader>
          <DialogTitle>{t("reports.net_calculation", "Net Calculation")}</DialogTitle>
          <p className="text-sm text-muted-foreground">
            {when(start)} — {when(end)}
          </p>
        </DialogHeader>
        {filters}
        <div className="grid gap-1 rounded-lg border p-3">
          {row(t("reports.opening_cash", "Opening Cash"), f?.parsedOpening)}
          {row(t("reports.total_encaissement", "Total Encaissement"), f?.totalEncaissement)}
          {row(t("reports.total_decaissement", "Total Décaissement"), f?.totalDecaissement, "-")}
          {row(
            `  ${t("reports.dec_supplier_payments", "Supplier Payments")}`,
            f?.cashOut.supplierPayments,
            "",
            "ps-4",
          )}
          {row(
            `  ${t("reports.dec_expenses", "Operating Expenses")}`,
            f?.totalExpenses,
            "",
            "ps-4",
          )}
          {row(`  ${t("reports.dec_other", "Other Cash Out")}`, f?.cashOut.other, "", "ps-4")}
          {row(t("reports.net_cash", "Net Cash"), f?.netTotal)}
          {row(t("reports.expected_cash", "Expected Cash"), f?.expectedCash)}
          {row(t("reports.closing_cash", "Closing Cash"), f?.parsedClosing)}
          <div
            className="flex justify-between gap-2 text-sm font-semibold"
            data-testid="net-difference"
          >
            <span>{t("reports.ecart", "Difference (Écart)")}</span>
            {f ? (
              <span className={cn(allowed && tone)}>
                <Masked value={diff} allowed={allowed} fmt={fmt} sign={diff > 0 ? "+" : ""} />
              </span>
            ) : (
              <Spinner size="sm" />
            )}
          </div>
        </div>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button
            variant="secondary"
            disabled={blocked}
            loading={saving}
            onClick={() => onSave(true)}
            data-testid="save-and-print"
          >
            {t("reports.save_and_print", "Save & Print")}
          </Button>
          <Button
            disabled={blocked}
            loading={saving}
            onClick={() => onSave(false)}
            data-testid="save-closure"
          >
            {t("reports.save_net", "Save Closure")}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
