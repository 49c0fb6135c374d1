import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "../../i18n/translation";
import {
  Button,
  Dialog,
  DialogContent,
  FormMessage,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
} from "../../ui";
import { useCloudStore } from "../../shell/cloud/useCloudStore";
import { recipeLinksApi } from "../../inventory/inventoryApi";
import { linesToKeep, rowsOfLinks, type RecipeRow } from "../../inventory/recipeRows";
import { useInventoryStore } from "../../inventory/useInventoryStore";
import { messageOf } from "../../shell/errorMessage";
import { toastError } from "../../shell/providers/toast";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { BasicTab } from "./BasicTab";
import { CloudSyncButton } from "./CloudSyncButton";
import {
  EMPTY_PENDING,
  formOfProduct,
  newProductForm,
  productToSave,
  withPending,
  type EditorForm,
  type PendingEntries,
} from "./editorForm";
import { saveProblems, type EditorProblems } from "./editorRules";
import { KitchenTab } from "./KitchenTab";
import { MediaTab } from "./MediaTab";
import { NutritionTab } from "./NutritionTab";
import { RecipeTab } from "./RecipeTab";
import { SupplementsTab } from "./SupplementsTab";
import type { EditorTabProps } from "./tabProps";
import { VariantsTab } from "./VariantsTab";
import type { ProductInput } from "../useCatalogueStore";
import type { Category, Product } from "../catalogueForms";

/** The page's save handler: true when the product was written, false when it was not. */
export type SaveProduct = (
  product: ProductInput & { id: string },
) => Promise<boolean | EditorProblems>;

export interface ProductEditorProps {
  open: boolean;
  /** The product to edit; none adds a new one. */
  product: Product | null;
  categories: readonly Category[];
  onClose: () => void;
  onSave: SaveProduct;
}

/** The dialog in which one menu product is created or changed. */
export function ProductEditor({ open, product, categories, onClose, onSave }: ProductEditorProps) {
  const { t } = useTranslation();
  const [form, setForm] = useState<EditorForm>(newProductForm);
  const [pending, setPending] = useState<PendingEntries>(EMPTY_PENDING);
  const [tab, setTab] = useState("basic");
  const [saving, setSaving] = useState(false);
  const cloudEnabled = useCloudStore((s) => s.enabled);
  const inventoryEnabled = useSettingsStore((s) => s.inventoryEnabled);
  const [recipe, setRecipe] = useState<RecipeRow[]>([]);
  const [refused, setRefused] = useState<EditorProblems>({});
  const problems = Object.values(saveProblems(form, t));
  const canSave = problems.length === 0;

  // The form is filled when the editor opens on a product, not each time the product's record
  // changes: a live update (this terminal's own last save, or another's) must not wipe what is
  // being typed.
  const productRef = useRef(product);
  productRef.current = product;
  const productId = product?.id;
  useEffect(() => {
    if (!open) return;
    const product = productRef.current;
    setForm(product ? formOfProduct(product) : newProductForm());
    setPending(EMPTY_PENDING);
    setTab("basic");
    setRecipe([]);
    setRefused({});
    void useInventoryStore.getState().fetchAll();
    if (!product) return;
    let current = true;
    // A failed read shows no rows.
    recipeLinksApi.getByProduct(product.id).then(
      (links) => current && setRecipe(rowsOfLinks(links)),
      () => {},
    );
    return () => {
      current = false;
    };
  }, [open, productId]);

  const tabProps: EditorTabProps = {
    form,
    change: (patch) => {
      setForm((f) => ({ ...f, ...patch }));
      // A changed field's refusal no longer stands; the next save says again.
      setRefused((r) => {
        const left = { ...r };
        for (const key of Object.keys(patch)) delete left[key as keyof EditorProblems];
        return left;
      });
    },
    pending,
    changePending: (patch) => setPending((p) => ({ ...p, ...patch })),
    t,
    refused,
  };

  // The editor waits for the write and closes only when it succeeded: a refused write keeps
  // what was typed, so nothing is lost.
  const save = async () => {
    if (!canSave || saving) return;
    const now = Date.now();
    const full = withPending(form, pending, now);
    setForm(full);
    setPending(EMPTY_PENDING);
    setSaving(true);
    setRefused({});
    try {
      const answer = await onSave(productToSave(full, now));
      if (answer !== true) {
        if (answer) setRefused(answer);
        return;
      }
      // The recipe is replaced whole in one transaction; a refusal keeps the editor and its rows.
      if (product && inventoryEnabled)
        await recipeLinksApi.replaceForProduct(product.id, linesToKeep(recipe));
      onClose();
    } catch (error) {
      toastError(t("common.error", "Error"), messageOf(error));
    } finally {
      setSaving(false);
    }
  };

  const tabs: { value: string; label: string; content: ReactNode }[] = [
    {
      value: "basic",
      label: t("tab_basic", "Basic"),
      content: <BasicTab {...tabProps} categories={categories} />,
    },
  ];
  if (!form.isWeight)
    tabs.push({
      value: "variants",
      label: t("tab_variants", "Variants"),
      content: <VariantsTab {...tabProps} />,
    });
  tabs.push(
    {
      value: "supplements",
      label: t("tab_supplements", "Supplements"),
      content: <SupplementsTab {...tabProps} />,
    },
    {
      value: "nutrition",
      label: t("tab_nutrition", "Nutrition"),
      content: <NutritionTab {...tabProps} />,
    },
  );
  if (inventoryEnabled)
    tabs.push({
      value: "recipe",
      label: t("inventory.recipe.tab", "Recipe"),
      content: (
        <RecipeTab {...tabProps} productId={product?.id} rows={recipe} setRows={setRecipe} />
      ),
    });
  tabs.push(
    { value: "media", label: t("tab_media", "Media"), content: <MediaTab {...tabProps} /> },
    { value: "kitchen", label: t("tab_kitchen", "Kitchen"), content: <KitchenTab {...tabProps} /> },
  );

  return (
    <Dialog open={open} onOpenChange={(next) => !next && !saving && onClose()}>
      <DialogContent size="xl" aria-describedby={undefined} data-testid="product-editor">
        <DialogHeader className="flex-row items-center gap-3 pe-8">
          <DialogTitle className="flex-1">
            {product ? t("edit_food_item", "Edit Food Item") : t("add_food_item", "Add Food Item")}
          </DialogTitle>
          {product && cloudEnabled ? <CloudSyncButton t={t} /> : null}
        </DialogHeader>
        <Tabs value={tab} onValueChange={setTab}>
          <TabsList className="h-auto flex-wrap">
            {tabs.map((x) => (
              <TabsTrigger key={x.value} value={x.value}>
                {x.label}
              </TabsTrigger>
            ))}
          </TabsList>
          {tabs.map((x) => (
            <TabsContent key={x.value} value={x.value}>
              {x.content}
            </TabsContent>
          ))}
        </Tabs>
        {problems.length > 0 || refused.details ? (
          <div data-testid="editor-save-reasons" className="flex flex-col gap-1">
            {problems.map((p) => (
              <FormMessage key={p} tone="hint">
                {p}
              </FormMessage>
            ))}
            {refused.details ? <FormMessage tone="error">{refused.details}</FormMessage> : null}
          </div>
        ) : null}
        <DialogFooter>
          <Button variant="outline" disabled={saving} onClick={onClose}>
            {t("cancel", "Cancel")}
          </Button>
          <Button
            data-testid="editor-save"
            loading={saving}
            disabled={!canSave}
            onClick={() => void save()}
          >
            {t("save_item", "Save Item")}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
