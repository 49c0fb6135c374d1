import { recordDate } from "../shell/recordFields";
// The six stock reports as tables, built from the store and the reads they need.
import { format } from "date-fns";
import type { Translate } from "../i18n/translation";
import { inventoryCountsApi, stockReceiptsApi } from "./inventoryApi";
import type { Ingredient, StockMovement, Supplier } from "./inventoryRecords";
import type { ReportTable } from "./stockMath";
import { stockStatus } from "./stockStatus";

export const REPORT_IDS = [
  "current_stock",
  "low_stock",
  "consumption",
  "waste",
  "count_history",
  "supplier_purchases",
] as const;
export type ReportId = (typeof REPORT_IDS)[number];
export const RANGED: readonly ReportId[] = ["consumption", "waste", "supplier_purchases"];

export async function buildReport(
  id: ReportId,
  t: Translate,
  data: {
    ingredients: Ingredient[];
    suppliers: Supplier[];
    movements: () => Promise<StockMovement[]>;
    from: string;
    to: string;
  },
): Promise<ReportTable> {
  const label = (key: string, fallback: string) => t(key, fallback);
  const name = { key: "name", label: label("inventory.ing.name", "Name") };
  if (id === "current_stock" || id === "low_stock") {
    const rows = data.ingredients.filter(
      (i) => id === "current_stock" || stockStatus(i) !== "in_stock",
    );
    return {
      columns: [
        name,
        { key: "stock", label: label("inventory.ing.stock", "Stock") },
        {
          key: "min",
          label: label("inventory.ing.min_stock", "Minimum Stock"),
          align: "end",
          numeric: true,
        },
        { key: "cost", label: label("inventory.ing.cost", "Unit Cost"), align: "end", money: true },
        {
          key: "value",
          label: label("inventory.common.value", "Value"),
          align: "end",
          money: true,
        },
      ],
      rows: rows.map((i) => ({
        name: i.name,
        stock: `${i.stock} ${i.unit}`,
        min: i.minStock,
        cost: i.cost,
        value: i.stock * i.cost,
      })),
    };
  }
  if (id === "consumption" || id === "waste") {
    const type = id === "consumption" ? "consume" : "waste";
    const sums = new Map<string, { qty: number; value: number }>();
    for (const m of await data.movements())
      if (m.type === type) {
        const s = sums.get(m.ingredientId) ?? { qty: 0, value: 0 };
        sums.set(m.ingredientId, { qty: s.qty + m.qty, value: s.value + m.value });
      }
    const byId = new Map(data.ingredients.map((i) => [i.id, i]));
    return {
      columns: [
        name,
        { key: "qty", label: label("inventory.common.qty", "Qty"), align: "end" },
        {
          key: "value",
          label: label("inventory.common.value", "Value"),
          align: "end",
          money: true,
        },
      ],
      rows: [...sums]
        .sort((a, b) => b[1].value - a[1].value)
        .map(([ingredientId, s]) => ({
          name: byId.get(ingredientId)?.name ?? "—",
          qty: `${Math.round(s.qty * 1000) / 1000} ${byId.get(ingredientId)?.unit ?? ""}`.trim(),
          value: s.value,
        })),
    };
  }
  if (id === "count_history") {
    const counts = await inventoryCountsApi.getAll();
    return {
      columns: [
        { key: "date", label: label("inventory.count.date", "Date") },
        { key: "status", label: label("inventory.supdetail.status", "Status") },
        {
          key: "lines",
          label: label("inventory.nav.ingredients", "Ingredients"),
          align: "end",
          numeric: true,
        },
      ],
      rows: counts.map((c) => ({
        date: c.date ? format(recordDate(c.date)!, "MMM d, yyyy HH:mm") : "",
        status:
          c.status === "finalized"
            ? t("inventory.count.finalized", "Finalized")
            : t("inventory.count.draft", "Draft"),
        lines: c.items.length,
      })),
    };
  }
  const receipts = await stockReceiptsApi.getByRange(data.from, data.to);
  const groups = new Map<string, { count: number; value: number }>();
  for (const r of receipts) {
    const g = groups.get(r.supplierId) ?? { count: 0, value: 0 };
    groups.set(r.supplierId, { count: g.count + 1, value: g.value + r.totalValue });
  }
  const suppliers = new Map(data.suppliers.map((s) => [s.id, s.name]));
  return {
    columns: [
      { key: "supplier", label: label("inventory.recv.supplier", "Supplier") },
      {
        key: "count",
        label: label("inventory.recv.history", "Recent Receipts"),
        align: "end",
        numeric: true,
      },
      { key: "value", label: label("inventory.common.value", "Value"), align: "end", money: true },
    ],
    rows: [...groups]
      .sort((a, b) => b[1].value - a[1].value)
      .map(([sid, g]) => ({ supplier: suppliers.get(sid) ?? "—", count: g.count, value: g.value })),
  };
}
