import { recordDate } from "../shell/recordFields";
import { format } from "date-fns";
import { useCallback, useEffect, useState } from "react";
import { defaultDateRange, type DateRange } from "../format/dateRanges";
import { useTranslation } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import {
  Badge,
  Button,
  DateRangePicker,
  Input,
  LabelledTable,
  parseNumberText,
  SearchInput,
  TableCell,
  TableRow,
  TitledCard,
} from "../ui";
import { inventoryCountsApi } from "./inventoryApi";
import type { CountLine, InventoryCount } from "./inventoryRecords";
import { InventoryShell, RightGate } from "./InventoryShell";
import { isStockChanged, showStockChanged, rangeBounds, showError } from "./pageParts";
import { useInventoryStore } from "./useInventoryStore";

export default function CountPage() {
  return (
    <InventoryShell>
      <RightGate right="inventory.count">
        <Count />
      </RightGate>
    </InventoryShell>
  );
}

type Entry = { physical: string; reason: string };

function Count() {
  const { t } = useTranslation();
  const ingredients = useInventoryStore((s) => s.ingredients);
  const [entries, setEntries] = useState<Record<string, Entry>>({});
  const [search, setSearch] = useState("");
  const [running, setRunning] = useState<"draft" | "final" | null>(null);
  const [range, setRange] = useState<DateRange | undefined>(defaultDateRange);
  const [history, setHistory] = useState<InventoryCount[]>([]);

  const loadHistory = useCallback(() => {
    const bounds = rangeBounds(range);
    if (!bounds) return;
    inventoryCountsApi.getByRange(bounds.from, bounds.to).then(
      (c) => setHistory(c.slice(0, 50)),
      () => {},
    );
  }, [range]);
  useEffect(loadHistory, [loadHistory]);

  // A counted text that is not a number marks its line invalid: nothing is saved until fixed.
  const lines: CountLine[] = [];
  let invalid = false;
  for (const i of ingredients) {
    const e = entries[i.id];
    if (!e || e.physical.trim() === "") continue;
    const physical = parseNumberText(e.physical);
    if (physical === null) {
      invalid = true;
      continue;
    }
    lines.push({
      ingredientId: i.id,
      theoretical: i.stock,
      physical,
      diff: physical - i.stock,
      reason: e.reason.trim(),
    });
  }
  const changed = lines.filter((l) => l.diff !== 0);
  const set = (id: string, patch: Partial<Entry>) =>
    setEntries((all) => ({
      ...all,
      [id]: { ...(all[id] ?? { physical: "", reason: "" }), ...patch },
    }));

  const act = async (kind: "draft" | "final") => {
    if (
      kind === "final" &&
      !window.confirm(
        t(
          "inventory.count.confirm_finalize",
          "Finalize this count? Differences will adjust stock and can't be undone.",
        ),
      )
    )
      return;
    setRunning(kind);
    const count = { date: new Date().toISOString(), items: lines };
    try {
      if (kind === "draft") {
        await inventoryCountsApi.save(null, { ...count, status: "draft" });
        toast({ title: t("inventory.count.saved_draft", "Draft saved.") });
      } else {
        await inventoryCountsApi.finalize(null, count);
        toast({ title: t("inventory.count.success", "Count finalized — adjustments applied.") });
        setEntries({});
        void useInventoryStore.getState().fetchAll(true);
      }
      loadHistory();
    } catch (error) {
      if (isStockChanged(error)) {
        showStockChanged(t);
        void useInventoryStore.getState().fetchAll(true);
      } else showError(t, error);
    } finally {
      setRunning(null);
    }
  };

  const q = search.trim().toLowerCase();
  const rows = ingredients.filter(
    (i) => !q || [i.name, i.sku, i.barcode].some((v) => v.toLowerCase().includes(q)),
  );
  return (
    <div className="flex flex-col gap-4" data-testid="count-page">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h2 className="text-lg font-semibold">{t("inventory.count.title", "Inventory Count")}</h2>
          <p className="text-sm text-muted-foreground">
            {t("inventory.count.desc", "Compare expected stock with what's physically on hand.")}
          </p>
        </div>
        <div className="flex gap-2">
          <Button
            variant="outline"
            loading={running === "draft"}
            disabled={!lines.length || invalid || !!running}
            onClick={() => void act("draft")}
          >
            {t("inventory.count.save_draft", "Save Draft")}
          </Button>
          <Button
            data-testid="count-finalize"
            loading={running === "final"}
            disabled={!changed.length || invalid || !!running}
            onClick={() => void act("final")}
          >
            {t("inventory.count.finalize", "Finalize & Adjust")}
          </Button>
        </div>
      </div>
      {!ingredients.length ? (
        <p>{t("inventory.count.empty", "No ingredients to count.")}</p>
      ) : (
        <>
          <SearchInput
            className="max-w-sm"
            value={search}
            onChange={(e) => setSearch(e.target.value)}
            placeholder={t("inventory.count.search", "Search by name, SKU or barcode…")}
          />
          {!rows.length ? (
            <p className="text-muted-foreground">
              {t("inventory.reports.empty", "No data for this range.")}
            </p>
          ) : (
            <LabelledTable
              labels={[
                t("inventory.ing.name", "Name"),
                t("inventory.count.theoretical", "Expected"),
                t("inventory.count.physical", "Counted"),
                t("inventory.count.diff", "Difference"),
              ]}
            >
              {rows.map((i) => {
                const e = entries[i.id];
                const typed = e && e.physical.trim() !== "";
                const physical = typed ? parseNumberText(e.physical) : null;
                const diff = physical === null ? null : physical - i.stock;
                return (
                  <TableRow key={i.id} data-testid="count-row">
                    <TableCell>
                      {i.name} <span className="text-muted-foreground">{i.unit}</span>
                    </TableCell>
                    <TableCell>{i.stock}</TableCell>
                    <TableCell>
                      <Input
                        data-testid="count-physical"
                        inputMode="decimal"
                        placeholder={String(i.stock)}
                        value={e?.physical ?? ""}
                        aria-invalid={typed && physical === null}
                        onChange={(ev) => set(i.id, { physical: ev.target.value })}
                      />
                      {diff ? (
                        <Input
                          className="mt-1"
                          placeholder={t("inventory.count.reason_ph", "Reason for difference")}
                          value={e?.reason ?? ""}
                          onChange={(ev) => set(i.id, { reason: ev.target.value })}
                        />
                      ) : null}
                    </TableCell>
                    <TableCell
                      className={
                        diff
                          ? diff > 0
                            ? "text-success"
                            : "text-destructive"
                          : "text-muted-foreground"
                      }
                    >
                      {diff === null ? "—" : diff > 0 ? `+${diff}` : diff}
                    </TableCell>
                  </TableRow>
                );
              })}
            </LabelledTable>
          )}
          <TitledCard
            title={t("inventory.count.history", "Count History")}
            action={<DateRangePicker value={range} onChange={setRange} />}
            contentClassName="flex flex-col gap-2"
          >
            {!history.length ? (
              <p className="text-muted-foreground">
                {t("inventory.reports.empty", "No data for this range.")}
              </p>
            ) : (
              history.map((c) => (
                <div key={c.id} className="flex justify-between text-sm">
                  <span>{c.date ? format(recordDate(c.date)!, "MMM d, yyyy HH:mm") : "—"}</span>
                  <span>
                    {c.items.length} {t("inventory.nav.ingredients", "Ingredients")}
                  </span>
                  <Badge variant={c.status === "finalized" ? "success" : "secondary"}>
                    {c.status === "finalized"
                      ? t("inventory.count.finalized", "Finalized")
                      : t("inventory.count.draft", "Draft")}
                  </Badge>
                </div>
              ))
            )}
          </TitledCard>
        </>
      )}
    </div>
  );
}
