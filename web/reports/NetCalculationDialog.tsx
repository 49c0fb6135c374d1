import type { ReactNode } from "react";
import { fmtDate } from "../format/dateLocale";
import { Num } from "../format/bidi";
import type { Translate } from "../i18n/translation";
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
import { methodLabelOf } from "./methodOptions";
import type { FigureChange } from "./closureCheck";
import type { SalesFigures } from "./reportsApi";
import type { DayFigureRow } from "../printing/dayFigures";
import { DayFiguresCard } from "./DayFiguresCard";

export function NetCalculationDialog({
  open,
  onOpenChange,
  f,
  mayFigures,
  start,
  end,
  allowed,
  fmt,
  t,
  language,
  filters,
  saving,
  onSave,
  changes = null,
  onSaveChanged,
  stored = null,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  f: SalesFigures | null;
  mayFigures: (row: DayFigureRow) => boolean;
  start: Date;
  end: Date;
  allowed: boolean;
  fmt: (n: number) => string;
  t: Translate;
  language: string;
  filters: ReactNode;
  saving: boolean;
  onSave: (andPrint: boolean) => void;
  /** Figures that moved since the screen was counted against; the save waits for a choice. */
  changes?: FigureChange[] | null;
  onSaveChanged?: () => void;
  /** Figures the saved closure holds that differ from the screen's. */
  stored?: FigureChange[] | null;
}) {
  const when = (d: Date) => fmtDate(d, "d MMM yyyy, HH:mm", language);
  const label = methodLabelOf(t);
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
          <div className="pt-2 text-sm font-medium">
            {t("reports.takings_by_method", "Takings by Method")}
          </div>
          {(["cash", "card", "ewallet"] as const).map((m) => (
            <div key={m} data-testid={`net-takings-${m}`}>
              {row(label(m), f?.takings[m], "", "ps-4")}
            </div>
          ))}
        </div>
        <div className="grid gap-1 rounded-lg border p-3" data-testid="net-drawer">
          {row(t("reports.opening_cash", "Opening Cash"), f?.parsedOpening)}
          {row(t("zreport.cash_in", "Cash In"), f?.drawer.cashIn, "", "ps-4")}
          {row(t("zreport.cash_out", "Cash Out"), f?.drawer.cashOut, "-", "ps-4")}
          <div data-testid="net-expected">
            {row(t("reports.expected_cash", "Expected Cash"), f?.expectedCash, "", "font-semibold")}
          </div>
          {row(t("reports.closing_cash", "Closing Cash"), f?.parsedClosing)}
          <div
            className="flex justify-between gap-2 text-sm font-semibold"
            data-testid="net-difference"
          >
            <span>{t("reports.ecart", "Difference (Écart)")}</span>
            {f && !f.counted ? (
              <span className="text-muted-foreground" data-testid="net-difference-none">
                —
              </span>
            ) : f ? (
              <span className={cn(allowed && tone)}>
                <Masked value={diff} allowed={allowed} fmt={fmt} sign={diff > 0 ? "+" : ""} />
              </span>
            ) : (
              <Spinner size="sm" />
            )}
          </div>
        </div>
        <DayFiguresCard
          day={f?.day ?? null}
          may={mayFigures}
          fmt={fmt}
          t={t}
          testId="net-day-figures"
        />
        {changes && changes.length > 0 && (
          <div
            role="alert"
            className="grid gap-2 rounded-lg border border-warning p-3 text-sm"
            data-testid="net-changed"
          >
            <div className="font-semibold">
              {t("reports.closure_changed_title", "The figures changed")}
            </div>
            <p>
              {t(
                "reports.closure_changed",
                "Sales were recorded since the screen was loaded. The closure keeps the figures as they are now; check the cash against them before saving.",
              )}
            </p>
            <Comparison
              rows={changes}
              beforeLabel={t("reports.figures_on_screen", "On screen")}
              nowLabel={t("reports.figures_now", "Now")}
              allowed={allowed}
              fmt={fmt}
              t={t}
            />
            <div>
              <Button
                disabled={saving}
                loading={saving}
                onClick={onSaveChanged}
                data-testid="save-changed"
              >
                {t("reports.save_current_figures", "Save these figures")}
              </Button>
            </div>
          </div>
        )}
        {stored && stored.length > 0 && (
          <div className="grid gap-2 rounded-lg border p-3 text-sm" data-testid="net-stored">
            <div className="font-semibold">{t("reports.saved_figures", "Saved figures")}</div>
            <Comparison
              rows={stored}
              beforeLabel={t("reports.figures_on_screen", "On screen")}
              nowLabel={t("reports.saved_figures", "Saved figures")}
              allowed={allowed}
              fmt={fmt}
              t={t}
            />
          </div>
        )}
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

function Comparison({
  rows,
  beforeLabel,
  nowLabel,
  allowed,
  fmt,
  t,
}: {
  rows: FigureChange[];
  beforeLabel: string;
  nowLabel: string;
  allowed: boolean;
  fmt: (n: number) => string;
  t: Translate;
}) {
  const value = (row: FigureChange, n: number) =>
    row.count ? <Num>{n}</Num> : <Masked value={n} allowed={allowed} fmt={fmt} />;
  return (
    <div className="grid grid-cols-3 gap-x-3 gap-y-1">
      <span />
      <span className="text-end text-muted-foreground">{beforeLabel}</span>
      <span className="text-end text-muted-foreground">{nowLabel}</span>
      {rows.map((row) => (
        <div key={row.labelKey} className="contents" data-testid="net-change-row">
          <span>{t(row.labelKey, row.label)}</span>
          <span className="text-end">{value(row, row.before)}</span>
          <span className="text-end font-semibold">{value(row, row.now)}</span>
        </div>
      ))}
    </div>
  );
}
