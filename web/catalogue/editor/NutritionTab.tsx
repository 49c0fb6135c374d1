import { Plus } from "lucide-react";
import { useId } from "react";
import { Button, Field, Input, Label, NumberInput } from "../../ui";
import { Chips, onEnter } from "./OptionList";
import type { EditorTabProps } from "./tabProps";

/** A free-text list (ingredients, allergens): a field, an add button and chips. */
function TextList({
  label,
  placeholder,
  testId,
  value,
  onValue,
  items,
  onItems,
  removeLabel,
}: {
  label: string;
  placeholder: string;
  testId: string;
  value: string;
  onValue: (text: string) => void;
  items: string[];
  onItems: (items: string[]) => void;
  removeLabel: string;
}) {
  const id = useId();
  const add = () => {
    if (!value) return;
    onItems([...items, value]);
    onValue("");
  };
  return (
    <div className="flex flex-col gap-2">
      <Label htmlFor={id}>{label}</Label>
      <div className="flex gap-2">
        <Input
          id={id}
          data-testid={testId}
          className="flex-1"
          value={value}
          placeholder={placeholder}
          onChange={(e) => onValue(e.target.value)}
          onKeyDown={onEnter(add)}
        />
        <Button variant="outline" size="icon" aria-label={placeholder} onClick={add}>
          <Plus aria-hidden="true" />
        </Button>
      </div>
      <Chips
        items={items.map((item, i) => ({ key: `${i}:${item}`, label: item }))}
        removeLabel={removeLabel}
        onRemove={(index) => onItems(items.filter((_, i) => i !== index))}
      />
    </div>
  );
}

export function NutritionTab({ form, change, pending, changePending, t }: EditorTabProps) {
  const optional = ` (${t("optional", "optional")})`;
  return (
    <div className="flex flex-col gap-5">
      <TextList
        label={t("ingredients", "Ingredients")}
        placeholder={t("add_ingredient", "Add ingredient")}
        testId="editor-ingredient"
        value={pending.ingredient}
        onValue={(ingredient) => changePending({ ingredient })}
        items={form.ingredients}
        onItems={(ingredients) => change({ ingredients })}
        removeLabel={t("common.delete", "Delete")}
      />
      <TextList
        label={t("allergens", "Allergens")}
        placeholder={t("add_allergen", "Add allergen")}
        testId="editor-allergen"
        value={pending.allergen}
        onValue={(allergen) => changePending({ allergen })}
        items={form.allergens}
        onItems={(allergens) => change({ allergens })}
        removeLabel={t("common.delete", "Delete")}
      />
      <div className="grid gap-4 sm:grid-cols-2">
        <Field label={t("calories", "Calories") + optional}>
          <NumberInput
            decimals={0}
            data-testid="editor-calories"
            value={form.calories || null}
            placeholder={t("calories_placeholder", "e.g. 450")}
            onValueChange={(v, refused) => change({ calories: refused ? NaN : (v ?? 0) })}
          />
        </Field>
        <Field label={t("nutrition_info", "Nutrition Info") + optional}>
          <Input
            value={form.nutritionInfo}
            placeholder={t("nutrition_info_placeholder", "e.g. High Protein")}
            onChange={(e) => change({ nutritionInfo: e.target.value })}
          />
        </Field>
      </div>
    </div>
  );
}
