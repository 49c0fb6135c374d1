import { useEffect, useRef, useState } from "react";
import { saveTextFile } from "../catalogue/menuTools";
import { defaultDateRange, type DateRange } from "../format/dateRanges";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import {
  Button,
  cn,
  DateRangePicker,
  Skeleton,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
} from "../ui";
import { stockMovementsApi } from "./inventoryApi";
import { InventoryShell, RightGate } from "./InventoryShell";
import { rangeBounds, showError } from "./pageParts";
import { buildReport, RANGED, REPORT_IDS, type ReportId } from "./reports";
import { reportCsv, reportFileName, type ReportTable } from "./stockMath";
import { useInventoryStore } from "./useInventoryStore";

const LABELS: Record<ReportId, string> = {
  current_stock: "Current Stock",
  low_stock: "Low Stock",
  consumption: "Consumption",
  waste: "Waste",
  count_history: "Count History",
  supplier_purchases: "Supplier Purchases",
};

export default function ReportsPage() {
  return (
    <InventoryShell>
      <RightGate right="reports.inventory.view">
        <Reports />
      </RightGate>
    </InventoryShell>
  );
}

function Reports() {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { ingredients, suppliers } = useInventoryStore();
  const [report, setReport] = useState<ReportId>("current_stock");
  const [range, setRange] = useState<DateRange | undefined>(defaultDateRange);
  const [table, setTable] = useState<ReportTable | null>(null);
  const [building, setBuilding] = useState(false);
  const run = useRef(0);

  useEffect(() => {
    const bounds = rangeBounds(range) ?? rangeBounds({ from: new Date() })!;
    const mine = ++run.current;
    setBuilding(true);
    buildReport(report, t, {
      ingredients,
      suppliers,
      from: bounds.from,
      to: bounds.to,
      movements: () => stockMovementsApi.getByRange(bounds.from, bounds.to),
    })
      .then((built) => mine === run.current && setTable(built))
      .catch(() => {})
      .finally(() => mine === run.current && setBuilding(false));
  }, [report, range, ingredients, suppliers, t]);

  const exportCsv = async () => {
    if (!table) return;
    const saved = await saveTextFile(
      reportCsv(table),
      reportFileName(report),
      "text/csv;charset=utf-8",
    );
    if (!saved.ok) showError(t, new Error(saved.message));
  };

  return (
    <div className="flex flex-col gap-3" data-testid="reports-page">
      <h2 className="text-lg font-semibold">{t("inventory.reports.title", "Inventory Reports")}</h2>
      <div className="flex flex-wrap gap-2">
        {REPORT_IDS.map((id) => (
          <Button
            key={id}
            size="sm"
            variant={id === report ? "default" : "outline"}
            onClick={() => setReport(id)}
          >
            {t(`inventory.reports.${id}`, LABELS[id])}
          </Button>
        ))}
        <Button
          data-testid="report-export"
          size="sm"
          variant="secondary"
          disabled={!table?.rows.length}
          onClick={() => void exportCsv()}
        >
          {t("inventory.reports.export", "Export")}
        </Button>
      </div>
      {RANGED.includes(report) ? <DateRangePicker value={range} onChange={setRange} /> : null}
      {building && !table ? (
        Array.from({ length: 6 }, (_, i) => <Skeleton key={i} className="h-8" />)
      ) : !table?.rows.length ? (
        <p className="text-muted-foreground">
          {t("inventory.reports.empty", "No data for this range.")}
        </p>
      ) : (
        <Table>
          <TableHeader>
            <TableRow>
              {table.columns.map((c) => (
                <TableHead key={c.key} className={cn(c.align === "end" && "text-end")}>
                  {c.label}
                </TableHead>
              ))}
            </TableRow>
          </TableHeader>
          <TableBody>
            {table.rows.map((row, i) => (
              <TableRow key={i}>
                {table.columns.map((c) => (
                  <TableCell
                    key={c.key}
                    className={cn(
                      c.align === "end" && "text-end",
                      (c.key === "name" || c.key === "supplier") && "font-medium",
                    )}
                  >
                    {c.money ? fmt(Number(row[c.key])) : row[c.key]}
                  </TableCell>
                ))}
              </TableRow>
            ))}
          </TableBody>
        </Table>
      )}
    </div>
  );
}
