import { recordDate } from "../shell/recordFields";
import { format } from "date-fns";
import { useEffect, useState } from "react";
import { defaultDateRange, type DateRange } from "../format/dateRanges";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import {
  Button,
  DateRangePicker,
  Field,
  FormDialog,
  Input,
  parseNumberText,
  Spinner,
  Textarea,
} from "../ui";
import { stockMovementsApi } from "./inventoryApi";
import type { Ingredient, StockMovement } from "./inventoryRecords";
import {
  isStockChanged,
  showStockChanged,
  movementLabel,
  rangeBounds,
  showError,
  signedQty,
} from "./pageParts";
import { parseImport } from "./stockMath";
import { useInventoryStore } from "./useInventoryStore";

type DialogProps = { open: boolean; onOpenChange: (open: boolean) => void };

export function IngredientImportDialog({ open, onOpenChange }: DialogProps) {
  const { t } = useTranslation();
  const [text, setText] = useState("");
  const [running, setRunning] = useState(false);
  const run = async () => {
    if (running) return;
    const rows = parseImport(text);
    if (!rows.length) return onOpenChange(false);
    setRunning(true);
    try {
      const count = await useInventoryStore.getState().bulkImportIngredients(rows);
      toast({ title: t("inventory.import.done", "Imported {{count}} ingredients.", { count }) });
      setText("");
      onOpenChange(false);
    } catch (error) {
      showError(t, error);
    } finally {
      setRunning(false);
    }
  };
  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      title={t("inventory.import.title", "Import Ingredients")}
      description={t(
        "inventory.import.desc",
        "Paste one ingredient per line: Name, Unit, Min, Cost, Opening Qty",
      )}
      footer={
        <>
          <Button loading={running} onClick={() => void run()}>
            {t("inventory.import.button", "Import")}
          </Button>
        </>
      }
    >
      <Textarea
        dir="ltr"
        rows={8}
        className="font-mono"
        value={text}
        onChange={(e) => setText(e.target.value)}
        placeholder={t(
          "inventory.import.placeholder",
          "Flour, kg, 5, 1.2, 25\nMilk, L, 2, 0.9, 10",
        )}
      />
    </FormDialog>
  );
}

export function StockAdjustDialog({
  ingredient,
  ...props
}: DialogProps & { ingredient: Ingredient | null }) {
  const { t } = useTranslation();
  const [value, setValue] = useState("");
  const [reason, setReason] = useState("");
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (props.open && ingredient) {
      setValue(String(ingredient.stock));
      setReason("");
    }
    // Only a new opening fills the form again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.open, ingredient?.id]);
  if (!ingredient) return null;
  const target = parseNumberText(value);
  const ready = target !== null && target !== ingredient.stock && reason.trim() !== "" && !saving;
  const apply = async () => {
    if (!ready) return;
    setSaving(true);
    try {
      await useInventoryStore.getState().adjustStock(ingredient.id, target, reason.trim());
      toast({ title: t("inventory.adjust.success", "Stock corrected.") });
      props.onOpenChange(false);
    } catch (error) {
      if (isStockChanged(error)) {
        // Another terminal moved it: show the stock of now and keep what was typed.
        showStockChanged(t);
        await useInventoryStore.getState().refreshIngredient(ingredient.id);
      } else showError(t, error);
    } finally {
      setSaving(false);
    }
  };
  return (
    <FormDialog
      {...props}
      data-testid="adjust-dialog"
      title={t("inventory.adjust.title", "Adjust Stock")}
      footer={
        <>
          <Button
            data-testid="adjust-save"
            loading={saving}
            disabled={!ready}
            onClick={() => void apply()}
          >
            {t("inventory.adjust.save", "Apply Correction")}
          </Button>
        </>
      }
    >
      <p className="font-medium">{ingredient.name}</p>
      <p className="text-sm">
        {t("inventory.adjust.current", "Current Stock")}: {ingredient.stock} {ingredient.unit}
      </p>
      <Field label={t("inventory.adjust.new", "Corrected Stock")}>
        <Input
          autoFocus
          data-testid="adjust-value"
          inputMode="decimal"
          value={value}
          onChange={(e) => setValue(e.target.value)}
        />
      </Field>
      <Field label={t("inventory.adjust.reason", "Reason")} required>
        <Input
          data-testid="adjust-reason"
          value={reason}
          placeholder={t("inventory.adjust.reason_ph", "Why is this correction needed?")}
          onChange={(e) => setReason(e.target.value)}
        />
      </Field>
    </FormDialog>
  );
}

export function IngredientHistoryDialog({
  ingredient,
  ...props
}: DialogProps & { ingredient: Ingredient | null }) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const [range, setRange] = useState<DateRange | undefined>(defaultDateRange);
  const [rows, setRows] = useState<StockMovement[] | null>(null);
  useEffect(() => {
    const bounds = rangeBounds(range);
    if (!props.open || !ingredient || !bounds) return;
    let current = true;
    setRows(null);
    stockMovementsApi
      .getByIngredientRange(ingredient.id, bounds.from, bounds.to)
      .catch(() => [])
      .then((list) => current && setRows(list));
    return () => {
      current = false;
    };
  }, [props.open, ingredient, range]);
  if (!ingredient) return null;
  return (
    <FormDialog
      {...props}
      title={
        <>
          {ingredient.name} · {t("inventory.ing.history", "History")}
        </>
      }
    >
      <p className="text-sm">
        {t("inventory.ing.current_stock", "Current Stock")}: {ingredient.stock} {ingredient.unit}
      </p>
      <DateRangePicker value={range} onChange={setRange} />
      <div className="flex max-h-80 flex-col gap-2 overflow-auto">
        {!rows ? (
          <Spinner />
        ) : !rows.length ? (
          <p className="text-muted-foreground">
            {t("inventory.dash.no_activity", "No activity in this period.")}
          </p>
        ) : (
          rows.map((m) => (
            <div key={m.id} className="flex justify-between gap-2 text-sm">
              <div>
                <p className="font-medium">{movementLabel(t, m.type)}</p>
                <p className="text-muted-foreground">
                  {[m.reason, m.created ? format(recordDate(m.created)!, "MMM d, HH:mm") : ""]
                    .filter(Boolean)
                    .join(" · ")}
                </p>
              </div>
              <div className="text-end">
                <p className={m.direction === "out" ? "text-destructive" : "text-success"}>
                  {signedQty(m, ingredient.unit)}
                </p>
                {m.value ? <p className="text-muted-foreground">{fmt(m.value)}</p> : null}
              </div>
            </div>
          ))
        )}
      </div>
    </FormDialog>
  );
}
