import { Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { statusOf } from "../../shell/recordFields";
import { messageOf } from "../../shell/errorMessage";
import { useTranslation } from "../../i18n/translation";
import { toastError } from "../../shell/providers/toast";
import { Button, Field, Input, Select, Spinner, parseNumberText } from "../../ui";
import { createBarcode, deleteBarcode, listBarcodesForProduct, listVariants } from "../catalogApi";
import { resolveSellPrice, type ErpBarcode, type ErpVariant } from "../erpRecords";
import { markIndexStale } from "../useCatalogStore";
import type { EditorTabProps } from "./editorTab";

const numberOr = (text: string, fallback: number) => parseNumberText(text) ?? fallback;

/** Codes bound to the product's variants; a code may sell a pack at its own price. */
export function BarcodesTab({ product, readOnly, mayEdit }: EditorTabProps) {
  const { t } = useTranslation();
  const [variants, setVariants] = useState<ErpVariant[] | null>(null);
  const [codes, setCodes] = useState<ErpBarcode[]>([]);
  const [code, setCode] = useState("");
  const [variantId, setVariantId] = useState("");
  const [units, setUnits] = useState("1");
  const [packPrice, setPackPrice] = useState("");
  const [label, setLabel] = useState("");
  const [busy, setBusy] = useState(false);

  const reload = () =>
    Promise.all([listVariants(product.id), listBarcodesForProduct(product.id)]).then(
      ([v, b]) => {
        setVariants(v);
        setCodes(b);
        setVariantId((id) => id || v[0]?.id || "");
      },
      () => setVariants((v) => v ?? []),
    );
  useEffect(() => void reload(), [product.id]);
  const changed = () => {
    markIndexStale();
    return reload();
  };

  if (variants === null) return <Spinner />;
  if (variants.length === 0)
    return (
      <p className="text-sm text-muted-foreground">
        {t(
          "erp.barcodes.needs_variant",
          "Add a variant first — barcodes are attached to variants.",
        )}
      </p>
    );

  const failed = (error: unknown) =>
    toastError(t("erp.barcodes.save_failed", "Could not save the barcode"), messageOf(error));
  const qty = numberOr(units, 1) || 1;
  const chosen = variants.find((v) => v.id === variantId);
  const preview = chosen
    ? resolveSellPrice(chosen, { packQty: qty, packPrice: numberOr(packPrice, 0) })
    : null;
  const nameOf = (v: ErpVariant) => v.name || v.sku || v.id;

  const add = async () => {
    const trimmed = code.trim();
    if (!trimmed || !variantId) return;
    setBusy(true);
    try {
      await createBarcode({
        barcode: trimmed,
        variantId,
        packQty: qty,
        packPrice: numberOr(packPrice, 0),
        label: label.trim(),
      });
      setCode("");
      setLabel("");
      setPackPrice("");
      setUnits("1");
      await changed();
    } catch (error) {
      if (statusOf(error) === 400)
        toastError(
          t("erp.barcodes.duplicate", "That barcode is already in use"),
          t(
            "erp.barcodes.duplicate_desc",
            "Each barcode can belong to only one variant. Check whether it is already assigned.",
          ),
        );
      else failed(error);
    } finally {
      setBusy(false);
    }
  };

  const remove = async (id: string) => {
    try {
      await deleteBarcode(id);
      await changed();
    } catch (error) {
      failed(error);
    }
  };

  return (
    <div className="flex flex-col gap-3">
      {codes.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          {t("erp.barcodes.empty", "No barcodes yet. Scan one into the field below.")}
        </p>
      ) : (
        <ul className="flex flex-col divide-y divide-border">
          {codes.map((b) => {
            const v = variants.find((x) => x.id === b.variantId);
            return (
              <li
                key={b.id}
                className="flex items-center gap-2 py-2 text-sm"
                data-testid="barcode-row"
              >
                <span className="font-mono">{b.barcode}</span>
                <span className="text-muted-foreground">{v ? nameOf(v) : ""}</span>
                {b.packQty > 1 && (
                  <span>{t("erp.barcodes.pack_of", "Pack of {{qty}}", { qty: b.packQty })}</span>
                )}
                <span>{b.label}</span>
                <span className="ms-auto text-xs text-muted-foreground">{b.barcodeType}</span>
                {!readOnly && (
                  <Button
                    size="icon"
                    variant="ghost"
                    disabled={!mayEdit}
                    aria-label={t("common.delete", "Delete")}
                    onClick={() => void remove(b.id)}
                  >
                    <Trash2 className="size-4" aria-hidden="true" />
                  </Button>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {!readOnly && (
        <div className="grid grid-cols-2 gap-3">
          <Field label={t("erp.barcodes.code", "Barcode")}>
            <Input
              value={code}
              disabled={!mayEdit}
              onChange={(e) => setCode(e.target.value)}
              onKeyDown={(e) => e.key === "Enter" && void add()}
              placeholder={t("erp.barcodes.scan_placeholder", "Scan or type a barcode")}
              data-testid="barcode-code"
            />
          </Field>
          <Field label={t("erp.barcodes.variant", "Variant")}>
            <Select
              value={variantId || undefined}
              disabled={!mayEdit}
              onValueChange={setVariantId}
              options={variants.map((v) => ({ value: v.id, label: nameOf(v) }))}
              aria-label={t("erp.barcodes.variant", "Variant")}
            />
          </Field>
          <Field label={t("erp.barcodes.pack_qty", "Units")}>
            <Input
              type="number"
              min={1}
              value={units}
              disabled={!mayEdit}
              onChange={(e) => setUnits(e.target.value)}
              data-testid="barcode-units"
            />
          </Field>
          <Field label={t("erp.barcodes.pack_price", "Pack price")}>
            <Input
              type="number"
              value={packPrice}
              disabled={!mayEdit}
              onChange={(e) => setPackPrice(e.target.value)}
              placeholder={t("erp.barcodes.derived", "Auto")}
              data-testid="barcode-pack-price"
            />
          </Field>
          <Field label={t("erp.barcodes.label", "Label")}>
            <Input
              value={label}
              disabled={!mayEdit}
              onChange={(e) => setLabel(e.target.value)}
              placeholder={t("erp.barcodes.label_placeholder", "e.g. Carton of 24")}
            />
          </Field>
          <p className="self-end text-sm text-muted-foreground" data-testid="barcode-preview">
            {preview &&
              t("erp.barcodes.preview", "Scanning this sells {{qty}} unit(s) for {{price}}", {
                qty: preview.packQty,
                price: preview.unitPrice,
              })}
          </p>
          <Button
            className="col-span-2"
            onClick={() => void add()}
            disabled={busy || !code.trim() || !mayEdit}
            loading={busy}
            data-testid="barcode-add"
          >
            {t("erp.barcodes.add", "Add")}
          </Button>
        </div>
      )}
    </div>
  );
}
