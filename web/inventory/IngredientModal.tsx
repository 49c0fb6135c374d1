import { useEffect, useMemo, useState } from "react";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { Button, Field, FormDialog, Input, Select } from "../ui";
import { CreatableOptionPicker } from "./CreatableOptionPicker";
import {
  INGREDIENT_TYPES,
  type Ingredient,
  type IngredientType,
  type Supplier,
} from "./inventoryRecords";
import { saveWithToast } from "./pageParts";
import { typedNumber } from "./stockMath";
import { useInventoryStore } from "./useInventoryStore";
import { SaveFooter } from "./SaveFooter";

export const STANDARD_UNITS = [
  "kg",
  "g",
  "mg",
  "L",
  "ml",
  "cl",
  "pcs",
  "unit",
  "bottle",
  "can",
  "pack",
  "box",
  "bag",
  "dozen",
  "tray",
  "roll",
  "jar",
  "sachet",
];

const TYPE_LABELS: Record<IngredientType, [string, string]> = {
  ingredient: ["inventory.type.ingredient", "Ingredient"],
  packaging: ["inventory.type.packaging", "Packaging"],
  disposable: ["inventory.type.disposable", "Disposable"],
  cleaning: ["inventory.type.cleaning", "Cleaning Supply"],
  other: ["inventory.type.other", "Other"],
};

/** The standard units, then every other unit in use, each once. */
export function unitOptions(ingredients: readonly Pick<Ingredient, "unit">[]): string[] {
  const out = [...STANDARD_UNITS];
  for (const i of ingredients) {
    const u = i.unit.trim();
    if (u && !out.some((o) => o.toLowerCase() === u.toLowerCase())) out.push(u);
  }
  return out;
}

export function categoryOptions(
  ingredients: readonly Pick<Ingredient, "category">[],
  locale?: string,
): string[] {
  return [...new Set(ingredients.map((i) => i.category.trim()).filter(Boolean))].sort((a, b) =>
    a.localeCompare(b, locale),
  );
}

const EMPTY = {
  name: "",
  category: "",
  unit: "",
  minStock: "",
  type: "ingredient" as IngredientType,
  supplierId: "",
  sku: "",
  barcode: "",
  location: "",
  note: "",
  isActive: true,
  openingStock: "",
  openingCost: "",
};

export function IngredientModal({
  open,
  onOpenChange,
  ingredient,
  suppliers,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  ingredient: Ingredient | null;
  suppliers: readonly Supplier[];
}) {
  const { t, language } = useTranslation();
  const { fmt } = useCurrency();
  const ingredients = useInventoryStore((s) => s.ingredients);
  const [form, setForm] = useState(EMPTY);
  const [advanced, setAdvanced] = useState(false);
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (!open) return;
    setAdvanced(false);
    setForm(
      ingredient
        ? {
            ...EMPTY,
            name: ingredient.name,
            category: ingredient.category,
            unit: ingredient.unit,
            minStock: String(ingredient.minStock),
            type: ingredient.type,
            supplierId: ingredient.supplierId,
            sku: ingredient.sku,
            barcode: ingredient.barcode,
            location: ingredient.location,
            note: ingredient.note,
            isActive: ingredient.isActive,
          }
        : EMPTY,
    );
  }, [open, ingredient]);
  const units = useMemo(() => unitOptions(ingredients), [ingredients]);
  const categories = useMemo(() => categoryOptions(ingredients, language), [ingredients, language]);
  const set = (patch: Partial<typeof EMPTY>) => setForm((f) => ({ ...f, ...patch }));

  const save = async () => {
    if (!form.name.trim() || saving) return;
    setSaving(true);
    const fields = {
      name: form.name.trim(),
      category: form.category.trim(),
      unit: form.unit.trim(),
      sku: form.sku.trim(),
      barcode: form.barcode.trim(),
      location: form.location.trim(),
      note: form.note.trim(),
      minStock: typedNumber(form.minStock),
      type: form.type,
      supplierId: form.supplierId,
      isActive: form.isActive,
    };
    const store = useInventoryStore.getState();
    await saveWithToast(
      t,
      () =>
        ingredient
          ? store.updateIngredient(ingredient.id, fields)
          : store.addIngredient({
              ...fields,
              openingStock: typedNumber(form.openingStock),
              openingCost: typedNumber(form.openingCost),
            }),
      t("inventory.ing.saved", "Ingredient saved."),
      () => onOpenChange(false),
    );
    setSaving(false);
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      data-testid="ingredient-modal"
      title={
        ingredient
          ? t("inventory.ing.edit", "Edit Ingredient")
          : t("inventory.ing.add", "Add Ingredient")
      }
    >
      <div className="grid gap-3 sm:grid-cols-2">
        <Field label={t("inventory.ing.name", "Name")} required>
          <Input
            autoFocus
            data-testid="ingredient-name"
            value={form.name}
            onChange={(e) => set({ name: e.target.value })}
          />
        </Field>
        <Field label={t("inventory.ing.category", "Category")}>
          <CreatableOptionPicker
            value={form.category}
            options={categories}
            onChange={(category) => set({ category })}
            placeholder={t("inventory.ing.select_category", "Select or create category")}
            searchPlaceholder={t("inventory.ing.category_new", "New category…")}
          />
        </Field>
        <Field label={t("inventory.ing.unit", "Unit")}>
          <CreatableOptionPicker
            id="ingredient-unit"
            value={form.unit}
            options={units}
            onChange={(unit) => set({ unit })}
            placeholder={t("inventory.ing.unit_ph", "kg, g, L, ml, pcs…")}
            searchPlaceholder={t("inventory.ing.unit_search", "Search unit…")}
          />
        </Field>
        <Field label={t("inventory.ing.min_stock", "Minimum Stock")}>
          <Input
            inputMode="decimal"
            value={form.minStock}
            onChange={(e) => set({ minStock: e.target.value })}
          />
        </Field>
        {ingredient ? (
          <Field label={t("inventory.ing.current_stock", "Current Stock")}>
            <Input
              readOnly
              value={`${ingredient.stock} ${ingredient.unit} · ${fmt(ingredient.cost)}`}
            />
          </Field>
        ) : (
          <>
            <Field
              label={t("inventory.ing.current_stock", "Current Stock")}
              hint={t(
                "inventory.ing.opening_hint",
                "Sets the starting stock (recorded as an opening entry).",
              )}
            >
              <Input
                data-testid="ingredient-opening"
                inputMode="decimal"
                value={form.openingStock}
                onChange={(e) => set({ openingStock: e.target.value })}
              />
            </Field>
            <Field label={t("inventory.ing.purchase_cost", "Purchase Cost")}>
              <Input
                data-testid="ingredient-cost"
                inputMode="decimal"
                value={form.openingCost}
                onChange={(e) => set({ openingCost: e.target.value })}
              />
            </Field>
          </>
        )}
      </div>
      <Button
        variant="ghost"
        className="self-start"
        aria-expanded={advanced}
        onClick={() => setAdvanced((a) => !a)}
      >
        {t("inventory.ing.advanced", "Advanced")}
      </Button>
      {advanced ? (
        <div className="grid gap-3 sm:grid-cols-2">
          <Field label={t("inventory.ing.type", "Type")}>
            <Select
              value={form.type}
              onValueChange={(type) => set({ type: type as IngredientType })}
              options={INGREDIENT_TYPES.map((v) => ({
                value: v,
                label: t(TYPE_LABELS[v][0], TYPE_LABELS[v][1]),
              }))}
            />
          </Field>
          <Field label={t("inventory.ing.supplier", "Supplier")}>
            <Select
              value={form.supplierId || "-"}
              onValueChange={(v) => set({ supplierId: v === "-" ? "" : v })}
              options={[
                { value: "-", label: "—" },
                ...suppliers.map((s) => ({ value: s.id, label: s.name })),
              ]}
            />
          </Field>
          <Field label={t("inventory.ing.sku", "SKU")}>
            <Input dir="ltr" value={form.sku} onChange={(e) => set({ sku: e.target.value })} />
          </Field>
          <Field label={t("inventory.ing.barcode", "Barcode")}>
            <Input
              dir="ltr"
              value={form.barcode}
              onChange={(e) => set({ barcode: e.target.value })}
            />
          </Field>
          <Field label={t("inventory.ing.location", "Location")}>
            <Input value={form.location} onChange={(e) => set({ location: e.target.value })} />
          </Field>
          <Field label={t("inventory.ing.notes", "Notes")}>
            <Input value={form.note} onChange={(e) => set({ note: e.target.value })} />
          </Field>
        </div>
      ) : null}
      <SaveFooter
        testId="ingredient-save"
        saving={saving}
        disabled={!form.name.trim()}
        onCancel={() => onOpenChange(false)}
        onSave={() => void save()}
      />
    </FormDialog>
  );
}
