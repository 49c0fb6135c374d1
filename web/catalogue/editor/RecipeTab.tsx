import { Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { IngredientModal } from "../../inventory/IngredientModal";
import type { RecipeOwner } from "../../inventory/inventoryRecords";
import { newRowKey, type RecipeRow } from "../../inventory/recipeRows";
import { useInventoryStore } from "../../inventory/useInventoryStore";
import { Button, Checkbox, Input, SearchableSelect } from "../../ui";
import type { EditorTabProps } from "./tabProps";

/** Which ingredients one sold unit takes: the base item, each variant and each add-on. */
export function RecipeTab({
  form,
  change,
  t,
  productId,
  rows,
  setRows,
}: EditorTabProps & {
  productId?: string;
  rows: RecipeRow[];
  setRows: (rows: RecipeRow[]) => void;
}) {
  const { ingredients, suppliers } = useInventoryStore();
  const [adding, setAdding] = useState(false);
  const options = ingredients.map((i) => ({
    value: i.id,
    label: i.unit ? `${i.name} (${i.unit})` : i.name,
  }));
  const groups: { type: RecipeOwner; id: string; title: string }[] = productId
    ? [
        { type: "product", id: productId, title: t("inventory.recipe.base", "Base Item") },
        ...form.variants.map((v) => ({
          type: "variant" as const,
          id: v.id,
          title: `${t("inventory.recipe.variants", "Variants")}: ${v.name}`,
        })),
        ...form.addons.map((a) => ({
          type: "supplement" as const,
          id: a.id,
          title: `${t("inventory.recipe.addons", "Add-ons")}: ${a.name}`,
        })),
      ]
    : [];
  const edit = (key: string, patch: Partial<RecipeRow>) =>
    setRows(rows.map((r) => (r.key === key ? { ...r, ...patch } : r)));

  let body;
  if (!form.trackInventory)
    body = (
      <p className="text-muted-foreground">
        {t("inventory.recipe.enable_hint", "Turn on Track Inventory to define ingredient usage.")}
      </p>
    );
  else if (!ingredients.length)
    body = (
      <div className="flex flex-col items-start gap-2">
        <p className="font-medium">
          {t("inventory.recipe.no_ingredients_title", "No ingredients available")}
        </p>
        <p className="text-sm text-muted-foreground">
          {t(
            "inventory.recipe.no_ingredients_desc",
            "Create your first ingredient to build recipes.",
          )}
        </p>
        <Button onClick={() => setAdding(true)}>
          {t("inventory.recipe.add_ingredient", "Add Ingredient")}
        </Button>
      </div>
    );
  else if (!productId)
    body = (
      <p>
        {t(
          "inventory.recipe.save_first",
          "Save this product first, then reopen it to configure ingredient usage.",
        )}
      </p>
    );
  else
    body = groups.map((g) => {
      const mine = rows.filter((r) => r.ownerType === g.type && r.ownerId === g.id);
      return (
        <section
          key={`${g.type}-${g.id}`}
          className="flex flex-col gap-2 rounded-md border p-3"
          data-testid="recipe-group"
        >
          <h3 className="font-medium">{g.title}</h3>
          {!mine.length ? (
            <p className="text-sm text-muted-foreground">
              {t("inventory.recipe.empty", "No ingredients linked. Add one to deduct on sale.")}
            </p>
          ) : null}
          {mine.map((r) => (
            <div key={r.key} className="grid grid-cols-[2fr_1fr_auto] gap-2">
              <SearchableSelect
                value={r.ingredientId}
                onValueChange={(ingredientId) => edit(r.key, { ingredientId })}
                options={options}
                placeholder={t("inventory.recipe.select", "Select ingredient")}
              />
              <Input
                data-testid="recipe-qty"
                inputMode="decimal"
                value={r.qty}
                placeholder={t("inventory.recipe.qty", "Qty per unit")}
                onChange={(e) => edit(r.key, { qty: e.target.value })}
              />
              <Button
                size="icon"
                variant="ghost"
                aria-label={t("inventory.common.delete", "Delete")}
                onClick={() => setRows(rows.filter((x) => x.key !== r.key))}
              >
                <Trash2 aria-hidden="true" />
              </Button>
            </div>
          ))}
          <Button
            variant="outline"
            size="sm"
            className="self-start"
            onClick={() =>
              setRows([
                ...rows,
                { key: newRowKey(), ownerType: g.type, ownerId: g.id, ingredientId: "", qty: "" },
              ])
            }
          >
            <Plus aria-hidden="true" /> {t("inventory.recipe.add", "Add ingredient")}
          </Button>
        </section>
      );
    });

  return (
    <div className="flex flex-col gap-3" data-testid="recipe-tab">
      <div className="rounded-md border p-3">
        <Checkbox
          checked={!!form.trackInventory}
          onCheckedChange={(on) => change({ trackInventory: on === true })}
          label={t("inventory.recipe.track", "Track Inventory")}
        />
        <p className="text-sm text-muted-foreground">
          {t("inventory.recipe.track_desc", "Deduct ingredients from stock on every sale.")}
        </p>
      </div>
      {body}
      <IngredientModal
        open={adding}
        onOpenChange={setAdding}
        ingredient={null}
        suppliers={suppliers}
      />
    </div>
  );
}
