import { useSettingsStore } from "../../settings/useSettingsStore";
import { Field, Input, NumberInput, Select, Switch } from "../../ui";
import { withWeight } from "./editorForm";
import type { EditorTabProps } from "./tabProps";
import type { Category } from "../catalogueForms";

/** The category a form shows: by id, or by name for older records that hold a name. */
export function shownCategory(
  categories: readonly Category[],
  value: string,
): Category | undefined {
  return categories.find((c) => c.id === value) ?? categories.find((c) => c.name === value);
}

export function BasicTab({
  form,
  change,
  t,
  refused,
  categories,
}: EditorTabProps & { categories: readonly Category[] }) {
  const enableWeightSystem = useSettingsStore((s) => s.enableWeightSystem);
  const current = shownCategory(categories, form.categoryId || form.category);
  const offered = categories.filter((c) => c.status === "active" || c.id === current?.id);
  return (
    <div className="grid gap-4 sm:grid-cols-2">
      <Field
        label={t("item_name", "Item Name")}
        required
        className="sm:col-span-2"
        error={refused.name}
      >
        <Input
          data-testid="editor-name"
          value={form.name}
          placeholder={t("item_name_placeholder", "e.g. Chicken Burger")}
          onChange={(e) => change({ name: e.target.value })}
        />
      </Field>
      <Field label={t("category", "Category")} required error={refused.categoryId}>
        <Select
          value={current?.id}
          placeholder={t("select_category", "Select category")}
          options={offered.map((c) => ({ value: c.id, label: c.name }))}
          onValueChange={(id) => change({ categoryId: id, category: id })}
        />
      </Field>
      <Field label={t("selling_price", "Selling Price")} required error={refused.price}>
        <NumberInput
          data-testid="editor-price"
          placeholder="0.00"
          value={Number.isFinite(form.price) ? form.price : null}
          onValueChange={(price) => change({ price: price ?? NaN })}
          onFocus={(e) => e.currentTarget.select()}
        />
      </Field>
      <Field label={t("availability", "Availability")}>
        <Select
          value={form.availability === "inactive" ? "inactive" : "active"}
          options={[
            { value: "active", label: t("active", "Active") },
            { value: "inactive", label: t("inactive", "Inactive") },
          ]}
          onValueChange={(availability) => change({ availability })}
        />
      </Field>
      {enableWeightSystem ? (
        <div className="flex flex-col gap-3 rounded-lg border p-3 sm:col-span-2">
          <Switch
            data-testid="editor-weight"
            checked={form.isWeight}
            onCheckedChange={(on) => change(withWeight(form, on))}
            label={
              <span className="flex flex-col">
                <span>{t("weight.is_weight_based", "Weight-based item")}</span>
                <span className="text-xs text-muted-foreground">
                  {t("weight.trigger_modal_msg", "Triggers weight entry modal")}
                </span>
              </span>
            }
          />
          {form.isWeight ? (
            <Field label={t("unit", "Unit")}>
              <Select
                value={form.weightUnit || "kg"}
                options={[
                  { value: "kg", label: t("weight.unit_kg", "Kilograms (kg)") },
                  { value: "g", label: t("weight.unit_g", "Grams (g)") },
                  { value: "lb", label: "Pound (lb)" },
                  { value: "oz", label: "Ounce (oz)" },
                ]}
                onValueChange={(weightUnit) => change({ weightUnit })}
              />
            </Field>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
