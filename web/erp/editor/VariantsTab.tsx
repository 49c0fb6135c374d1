import { Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { usePermission } from "../../shell/access/usePermission";
import { useUserStore } from "../../shell/access/userStore";
import { messageOf } from "../../shell/errorMessage";
import { useTranslation } from "../../i18n/translation";
import { toast, toastError } from "../../shell/providers/toast";
import { Button, Card, CardContent, Field, Input, NumberInput, Spinner } from "../../ui";
import {
  createVariant,
  deleteVariant,
  listVariants,
  recordOpeningStock,
  updateVariant,
} from "../catalogApi";
import { isStockTracked, type ErpVariant } from "../erpRecords";
import { markIndexStale } from "../useCatalogStore";
import type { EditorTabProps } from "./editorTab";

interface Draft {
  name: string;
  sku: string;
  price: number | null;
  cost: number | null;
  opening: number | null;
}
const draftOf = (v: ErpVariant): Draft => ({
  name: v.name,
  sku: v.sku,
  price: v.price,
  cost: v.cost,
  opening: null,
});

/** The product's sellable units with their prices, cost and stock. */
export function VariantsTab({ product, readOnly, mayEdit }: EditorTabProps) {
  const { t } = useTranslation();
  const { check } = usePermission();
  const [variants, setVariants] = useState<ErpVariant[] | null>(null);
  const [drafts, setDrafts] = useState<Record<string, Draft>>({});
  const [adding, setAdding] = useState(false);
  const tracked = isStockTracked(product.type);

  const reload = () =>
    listVariants(product.id).then(
      (list) => {
        setVariants(list);
        // What the user typed survives a reload of the list.
        setDrafts((d) => Object.fromEntries(list.map((v) => [v.id, d[v.id] ?? draftOf(v)])));
      },
      () => setVariants((v) => v ?? []),
    );
  useEffect(() => void reload(), [product.id]);
  const changed = () => {
    markIndexStale();
    return reload();
  };

  const failed = (error: unknown) =>
    toastError(t("erp.variants.save_failed", "Could not save the variant"), messageOf(error));

  const add = async () => {
    setAdding(true);
    try {
      const first = (variants ?? []).length === 0;
      await createVariant({
        productId: product.id,
        price: 0,
        name: first ? t("erp.variants.default_name", "Default") : "",
      });
      await changed();
    } catch (error) {
      failed(error);
    } finally {
      setAdding(false);
    }
  };

  const save = async (v: ErpVariant) => {
    const d = drafts[v.id];
    const num = (n: number | null) => (typeof n === "number" && Number.isFinite(n) ? n : 0);
    try {
      await updateVariant(v.id, {
        name: d.name.trim(),
        sku: d.sku.trim(),
        price: num(d.price),
        cost: num(d.cost),
      });
      if (tracked && num(d.opening) > 0) {
        await recordOpeningStock(
          v.id,
          num(d.opening),
          num(d.cost),
          useUserStore.getState().currentUser,
        );
        setDrafts((all) => ({ ...all, [v.id]: { ...all[v.id], opening: null } }));
      }
      await changed();
      toast({ title: t("erp.variants.saved", "Variant saved") });
    } catch (error) {
      failed(error);
    }
  };

  const remove = async (v: ErpVariant) => {
    try {
      await deleteVariant(v.id);
      await changed();
    } catch {
      toast({
        title: t(
          "erp.variants.delete_blocked",
          "This variant cannot be deleted because it has history",
        ),
        variant: "destructive",
      });
    }
  };

  if (variants === null) return <Spinner />;
  const patch = (id: string, change: Partial<Draft>) =>
    setDrafts((all) => ({ ...all, [id]: { ...all[id], ...change } }));
  const disabled = !mayEdit;

  return (
    <div className="flex flex-col gap-3">
      {variants.length === 0 && (
        <p className="text-sm text-muted-foreground">
          {t("erp.variants.empty", "No variants yet. Add one to make this product sellable.")}
        </p>
      )}
      {variants.map((v) => {
        const d = drafts[v.id] ?? draftOf(v);
        return (
          <Card key={v.id} data-testid="variant-card">
            <CardContent className="grid grid-cols-2 gap-3 pt-4">
              <Field label={t("erp.variants.name", "Variant")}>
                <Input
                  value={d.name}
                  disabled={disabled}
                  onChange={(e) => patch(v.id, { name: e.target.value })}
                />
              </Field>
              <Field label={t("erp.variants.sku", "SKU")}>
                <Input
                  value={d.sku}
                  disabled={disabled}
                  onChange={(e) => patch(v.id, { sku: e.target.value })}
                  data-testid="variant-sku"
                />
              </Field>
              <Field label={t("erp.variants.price", "Price")}>
                <NumberInput
                  value={d.price}
                  disabled={disabled}
                  onValueChange={(price) => patch(v.id, { price })}
                  data-testid="variant-price"
                />
              </Field>
              <Field label={t("erp.variants.cost", "Cost")}>
                <NumberInput
                  value={d.cost}
                  disabled={disabled || !check("erp.products.edit")}
                  onValueChange={(cost) => patch(v.id, { cost })}
                  data-testid="variant-cost"
                />
              </Field>
              {tracked && (
                <>
                  <p className="text-sm" data-testid="variant-stock">
                    {t("erp.variants.stock", "Stock")}: {v.stock}
                    {v.avgCost > 0 && ` · ${t("erp.variants.avg_cost", "Avg. cost")}: ${v.avgCost}`}
                  </p>
                  {!readOnly && (
                    <Field label={t("erp.variants.opening_stock", "Opening stock")}>
                      <NumberInput
                        value={d.opening}
                        disabled={disabled}
                        onValueChange={(opening) => patch(v.id, { opening })}
                        data-testid="variant-opening"
                      />
                    </Field>
                  )}
                </>
              )}
              {!readOnly && (
                <div className="col-span-2 flex justify-end gap-2">
                  <Button
                    variant="ghost"
                    size="icon"
                    disabled={disabled}
                    aria-label={t("common.delete", "Delete")}
                    onClick={() => void remove(v)}
                  >
                    <Trash2 className="size-4" aria-hidden="true" />
                  </Button>
                  <Button
                    disabled={disabled}
                    onClick={() => void save(v)}
                    data-testid="variant-save"
                  >
                    {t("common.save", "Save")}
                  </Button>
                </div>
              )}
            </CardContent>
          </Card>
        );
      })}
      {!readOnly && (
        <Button
          variant="outline"
          onClick={() => void add()}
          disabled={adding || disabled}
          loading={adding}
          data-testid="variant-add"
        >
          {t("erp.variants.add", "Add variant")}
        </Button>
      )}
    </div>
  );
}
