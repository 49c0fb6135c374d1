import { useRef, useState } from "react";
import { messageOf } from "../../shell/errorMessage";
import { useTranslation } from "../../i18n/translation";
import { toastError } from "../../shell/providers/toast";
import { Button, Label } from "../../ui";
import { addProductImage, removeProductImage } from "../catalogApi";
import type { ErpProduct } from "../erpRecords";
import { markIndexStale } from "../useCatalogStore";
import type { EditorTabProps } from "./editorTab";

const MAX_IMAGES = 8;
/** The stored file name is the last path segment of the image's address. */
const fileNameOf = (url: string) => decodeURIComponent(url.split("?")[0].split("/").pop() ?? "");

/** Up to eight pictures; the first stands for the product everywhere. */
export function ImagesTab({
  product,
  readOnly,
  mayEdit,
  onChange,
}: EditorTabProps & { onChange(product: ErpProduct): void }) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const picker = useRef<HTMLInputElement>(null);
  const run = async (write: () => Promise<ErpProduct>) => {
    setBusy(true);
    try {
      onChange(await write());
      markIndexStale();
    } catch (error) {
      toastError(t("erp.products.image_failed", "Could not update the images"), messageOf(error));
    } finally {
      setBusy(false);
      if (picker.current) picker.current.value = "";
    }
  };
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap gap-2">
        {product.images.map((url) => (
          <div
            key={url}
            className="group relative size-24 overflow-hidden rounded-lg border border-border"
          >
            <img src={url} alt="" className="size-full object-cover" />
            {!readOnly && (
              <Button
                size="sm"
                variant="destructive"
                disabled={!mayEdit || busy}
                className="absolute inset-x-1 bottom-1 opacity-0 group-hover:opacity-100"
                onClick={() => void run(() => removeProductImage(product.id, fileNameOf(url)))}
              >
                {t("common.delete", "Delete")}
              </Button>
            )}
          </div>
        ))}
      </div>
      {!readOnly && (
        <div className="flex flex-col gap-1">
          <Label htmlFor="erp-image-picker">{t("erp.products.add_image", "Add an image")}</Label>
          <input
            id="erp-image-picker"
            ref={picker}
            type="file"
            accept="image/*"
            disabled={busy || !mayEdit || product.images.length >= MAX_IMAGES}
            onChange={(e) => {
              const file = e.target.files?.[0];
              if (file) void run(() => addProductImage(product.id, file));
            }}
          />
          <p className="text-xs text-muted-foreground">
            {t(
              "erp.products.image_hint",
              "Up to 8 images. The first is used everywhere the product is shown.",
            )}
          </p>
        </div>
      )}
    </div>
  );
}
