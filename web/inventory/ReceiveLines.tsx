// The receive form's lines: the quick-add search above them and the keyboard that moves between
// them, so a delivery can be keyed in without the mouse.
import { Trash2 } from "lucide-react";
import { useEffect, useRef, useState, type RefObject } from "react";
import { recordDate } from "../shell/recordFields";
import { fmtDate, useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { Button, Input, SearchableSelect } from "../ui";
import type { Ingredient } from "./inventoryRecords";
import { lineKey, lineTotal, type FormLine } from "./receiveForm";
import { focusAfterRemoval, lineKeyAction, type LineField } from "./receiveKeys";
import { priceCheck, typedNumber } from "./stockMath";

const isDecimal = (text: string) => /^\d*\.?\d*$/.test(text);

/** The unit cost a new line starts with: the last price paid, else the average cost. */
export function defaultCost(i: Ingredient | undefined): string {
  return i && i.lastCost > 0 ? String(i.lastCost) : i && i.cost > 0 ? String(i.cost) : "";
}

export function ReceiveLines({
  lines,
  onLinesChange,
  ingredients,
  byId,
  quickRef,
}: {
  lines: FormLine[];
  onLinesChange: (lines: FormLine[]) => void;
  ingredients: Ingredient[];
  byId: Map<string, Ingredient>;
  quickRef: RefObject<HTMLInputElement | null>;
}) {
  const { t, language } = useTranslation();
  const { fmt } = useCurrency();
  const [query, setQuery] = useState("");
  const [highlight, setHighlight] = useState(0);
  const fields = useRef(new Map<string, HTMLInputElement>());
  const listRef = useRef<HTMLDivElement>(null);
  // Where the focus goes once the lines just changed are drawn.
  const pending = useRef<{ key: string; field: LineField } | "quick" | null>(null);
  useEffect(() => {
    const target = pending.current;
    if (!target) return;
    pending.current = null;
    if (target === "quick") quickRef.current?.focus();
    else fields.current.get(`${target.field}:${target.key}`)?.focus();
  });
  const focusLine = (key: string, field: LineField) => {
    pending.current = { key, field };
    fields.current.get(`${field}:${key}`)?.focus();
  };
  const fieldRef = (field: LineField, key: string) => (el: HTMLInputElement | null) => {
    if (el) fields.current.set(`${field}:${key}`, el);
    else fields.current.delete(`${field}:${key}`);
  };

  const q = query.trim().toLowerCase();
  const matches = q
    ? ingredients
        .filter(
          (i) => i.isActive && [i.name, i.sku, i.barcode].some((v) => v.toLowerCase().includes(q)),
        )
        .slice(0, 50)
    : [];
  useEffect(() => setHighlight(0), [q]);
  useEffect(() => {
    listRef.current?.querySelector('[aria-selected="true"]')?.scrollIntoView({ block: "nearest" });
  }, [highlight]);

  const change = (key: string, patch: Partial<FormLine>) =>
    onLinesChange(lines.map((l) => (l.key === key ? { ...l, ...patch } : l)));
  const pick = (id: string, scanned: boolean) => {
    setQuery("");
    const found = lines.find((l) => l.ingredientId === id);
    if (found) {
      if (scanned) change(found.key, { qty: String(typedNumber(found.qty) + 1) });
      return focusLine(found.key, "qty");
    }
    const line = { key: lineKey(), ingredientId: id, qty: "", unitCost: defaultCost(byId.get(id)) };
    pending.current = { key: line.key, field: "qty" };
    onLinesChange([...lines, line]);
  };
  const quickKey = (e: React.KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      if (matches.length)
        setHighlight(
          (h) => (h + (e.key === "ArrowDown" ? 1 : -1) + matches.length) % matches.length,
        );
    } else if (e.key === "Escape") {
      if (query) setQuery("");
      else e.currentTarget.blur();
    } else if (e.key === "Enter" && q) {
      e.preventDefault();
      // A scanner types the whole code then Enter: an exact code wins, active or not.
      const exact = ingredients.find(
        (i) => i.barcode.toLowerCase() === q || i.sku.toLowerCase() === q,
      );
      if (exact) pick(exact.id, true);
      else if (matches[highlight]) pick(matches[highlight].id, false);
    }
  };
  const remove = (key: string) => {
    const at = lines.findIndex((l) => l.key === key);
    const left = lines.filter((l) => l.key !== key);
    const next = focusAfterRemoval(at, left.length);
    pending.current = next < 0 ? "quick" : { key: left[next].key, field: "qty" };
    onLinesChange(left);
  };
  const lineKeys = (line: FormLine, field: LineField) => (e: React.KeyboardEvent) => {
    const action = lineKeyAction(field, e);
    if (!action) return;
    e.preventDefault();
    if (action.kind === "remove") return remove(line.key);
    if (action.kind === "useLast") {
      const last = byId.get(line.ingredientId)?.lastCost ?? 0;
      if (last > 0) change(line.key, { unitCost: String(last) });
      return;
    }
    if (action.field === "quick") return quickRef.current?.focus();
    const at = lines.findIndex((l) => l.key === line.key) + action.step;
    if (at >= 0 && at < lines.length) focusLine(lines[at].key, action.field);
  };

  return (
    <>
      <div className="relative">
        <Input
          ref={quickRef}
          data-testid="quick-add"
          role="combobox"
          aria-expanded={!!q}
          value={query}
          placeholder={t(
            "inventory.recv.quick_add_placeholder",
            "Scan or type to add an ingredient…",
          )}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={quickKey}
        />
        {q ? (
          <div
            ref={listRef}
            className="absolute z-10 mt-1 max-h-72 w-full overflow-y-auto rounded-md border bg-background shadow"
            role="listbox"
          >
            {matches.length ? (
              matches.map((i, at) => (
                <button
                  key={i.id}
                  type="button"
                  role="option"
                  tabIndex={-1}
                  aria-selected={at === highlight}
                  className={`flex w-full justify-between px-2 py-1 text-start hover:bg-muted ${at === highlight ? "bg-muted" : ""}`}
                  onMouseDown={(e) => e.preventDefault()}
                  onClick={() => pick(i.id, false)}
                >
                  <span>
                    {i.name} {i.unit ? `(${i.unit})` : ""}{" "}
                    <span className="text-xs text-muted-foreground">{i.sku || i.barcode}</span>
                  </span>
                  {i.lastCost > 0 ? <span>{fmt(i.lastCost)}</span> : null}
                </button>
              ))
            ) : (
              <p className="px-2 py-1 text-sm text-muted-foreground">
                {t("inventory.recv.quick_add_empty", "No matching ingredient")}
              </p>
            )}
          </div>
        ) : null}
      </div>
      {!lines.length ? (
        <p className="text-sm text-muted-foreground">
          {t("inventory.recv.quick_add_hint", "Search above to add your first line")}
        </p>
      ) : null}
      {lines.map((l) => {
        const ing = byId.get(l.ingredientId);
        const check = ing ? priceCheck(typedNumber(l.unitCost), ing.lastCost) : null;
        const total = lineTotal(l);
        return (
          <div
            key={l.key}
            className="grid grid-cols-[2fr_1fr_1fr_1fr_auto] items-start gap-2"
            data-testid="receive-line"
          >
            <SearchableSelect
              value={l.ingredientId}
              onValueChange={(id) =>
                change(l.key, {
                  ingredientId: id,
                  unitCost: l.unitCost || defaultCost(byId.get(id)),
                })
              }
              placeholder={t("inventory.recv.select_ingredient", "Select ingredient")}
              emptyText={t("inventory.ing.empty_title", "No ingredients yet")}
              options={ingredients.map((i) => ({
                value: i.id,
                label: `${i.name}${i.unit ? ` (${i.unit})` : ""}`,
                keywords: [i.sku, i.barcode],
              }))}
            />
            <Input
              ref={fieldRef("qty", l.key)}
              data-testid="line-qty"
              aria-label={t("inventory.recv.qty", "Quantity")}
              inputMode="decimal"
              value={l.qty}
              onFocus={(e) => e.target.select()}
              onKeyDown={lineKeys(l, "qty")}
              onChange={(e) => isDecimal(e.target.value) && change(l.key, { qty: e.target.value })}
            />
            <div>
              <Input
                ref={fieldRef("cost", l.key)}
                data-testid="line-cost"
                aria-label={t("inventory.recv.unit_cost", "Unit Cost")}
                inputMode="decimal"
                value={l.unitCost}
                className={check?.flagged ? "border-warning" : undefined}
                onFocus={(e) => e.target.select()}
                onKeyDown={lineKeys(l, "cost")}
                onChange={(e) =>
                  isDecimal(e.target.value) && change(l.key, { unitCost: e.target.value })
                }
              />
              {check?.flagged && ing ? (
                <p className="text-xs text-warning">
                  {check.above
                    ? "▲ " +
                      t("inventory.recv.price_above", "{{pct}}% above last", { pct: check.pct })
                    : "▼ " +
                      t("inventory.recv.price_below", "{{pct}}% below last", {
                        pct: check.pct,
                      })}{" "}
                  <button
                    type="button"
                    className="underline"
                    onClick={() => change(l.key, { unitCost: String(ing.lastCost) })}
                  >
                    {t("inventory.recv.use_last_cost", "Use last")} ({fmt(ing.lastCost)})
                  </button>
                </p>
              ) : ing && ing.lastCost > 0 ? (
                <p className="text-xs text-muted-foreground">
                  {t("inventory.recv.last_paid", "Last paid {{price}} · {{date}}", {
                    price: fmt(ing.lastCost),
                    date: ing.lastCostDate
                      ? fmtDate(recordDate(ing.lastCostDate)!, "MMM d", language)
                      : "—",
                  })}
                </p>
              ) : null}
            </div>
            <p className="pt-2 text-end">{total ? fmt(total) : "—"}</p>
            <Button
              size="icon"
              variant="ghost"
              aria-label={t("inventory.common.delete", "Delete")}
              onClick={() => remove(l.key)}
            >
              <Trash2 aria-hidden="true" />
            </Button>
          </div>
        );
      })}
      <Button
        variant="outline"
        className="self-start"
        onClick={() =>
          onLinesChange([...lines, { key: lineKey(), ingredientId: "", qty: "", unitCost: "" }])
        }
      >
        {t("inventory.recv.add_empty_row", "Add empty row")}
      </Button>
    </>
  );
}
