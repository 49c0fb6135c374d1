import { useCurrency } from "../../format";
import { Field, NumberInput } from "../../ui";
import { optionOf } from "./editorForm";
import { Chips, OptionEntry } from "./OptionList";
import type { EditorTabProps } from "./tabProps";

export function VariantsTab({ form, change, pending, changePending, t }: EditorTabProps) {
  const { fmt } = useCurrency();
  const addVariant = () => {
    const variant = optionOf("v-", pending.variantName, pending.variantPrice, Date.now());
    if (!variant) return;
    change({ variants: [...form.variants, variant] });
    changePending({ variantName: "", variantPrice: null });
  };
  const addAddon = () => {
    const addon = optionOf("a-", pending.addonName, pending.addonPrice, Date.now());
    if (!addon) return;
    change({ addons: [...form.addons, addon] });
    changePending({ addonName: "", addonPrice: null });
  };
  // A variant is sold at its own price (the till charges it in place of the base price); an
  // add-on's price comes on top.
  const chips = (options: typeof form.variants, onTop: boolean) =>
    options.map((o) => ({ key: o.id, label: `${o.name} (${onTop ? "+" : ""}${fmt(o.price)})` }));
  return (
    <div className="flex flex-col gap-5">
      <OptionEntry
        label={t("size_variants", "Size Variants")}
        testId="variant"
        name={pending.variantName}
        price={pending.variantPrice}
        namePlaceholder={t("variant_name_placeholder", "Variant name (e.g. Large)")}
        pricePlaceholder={t("price", "Price")}
        onName={(variantName) => changePending({ variantName })}
        onPrice={(variantPrice) => changePending({ variantPrice })}
        onAdd={addVariant}
        addLabel={t("size_variants", "Size Variants")}
      >
        <Chips
          items={chips(form.variants, false)}
          removeLabel={t("common.delete", "Delete")}
          onRemove={(i) =>
            change({ variants: form.variants.filter((v) => v.id !== form.variants[i].id) })
          }
        />
      </OptionEntry>
      <OptionEntry
        label={t("addons", "Add-ons")}
        testId="addon"
        name={pending.addonName}
        price={pending.addonPrice}
        namePlaceholder={t("addon_name_placeholder", "Add-on name (e.g. Extra Cheese)")}
        pricePlaceholder={t("price", "Price")}
        onName={(addonName) => changePending({ addonName })}
        onPrice={(addonPrice) => changePending({ addonPrice })}
        onAdd={addAddon}
        addLabel={t("addons", "Add-ons")}
      >
        <Chips
          items={chips(form.addons, true)}
          removeLabel={t("common.delete", "Delete")}
          onRemove={(i) =>
            change({ addons: form.addons.filter((a) => a.id !== form.addons[i].id) })
          }
        />
      </OptionEntry>
      <Field label={t("cooking_time_minutes", "Cooking Time (minutes)")}>
        <NumberInput
          decimals={0}
          className="w-40"
          data-testid="editor-cooking-time"
          value={form.cookingTime || null}
          placeholder={t("cooking_time_placeholder", "e.g. 15")}
          onValueChange={(v, refused) => change({ cookingTime: refused ? NaN : (v ?? 0) })}
        />
      </Field>
    </div>
  );
}
