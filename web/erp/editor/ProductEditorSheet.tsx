import { useEffect, useState } from "react";
import { messageOf } from "../../shell/errorMessage";
import { usePermission } from "../../shell/access/usePermission";
import { useTranslation } from "../../i18n/translation";
import { toast, toastError } from "../../shell/providers/toast";
import {
  Button,
  Callout,
  DialogHeader,
  DialogTitle,
  Field,
  Input,
  Select,
  Sheet,
  SheetContent,
  Switch,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
  Textarea,
} from "../../ui";
import { archiveProduct, createProduct, updateProduct } from "../catalogApi";
import { isEditable, type ErpProduct } from "../erpRecords";
import { markIndexStale } from "../useCatalogStore";
import { BarcodesTab } from "./BarcodesTab";
import { ImagesTab } from "./ImagesTab";
import { VariantsTab } from "./VariantsTab";

type Named = { id: string; name: string };
const NONE = "__none";

interface Form {
  name: string;
  shortName: string;
  description: string;
  type: string;
  sku: string;
  internalCode: string;
  categoryId: string;
  brandId: string;
  internalNotes: string;
  active: boolean;
}

const formOf = (p: ErpProduct | null): Form => ({
  name: p?.name ?? "",
  shortName: p?.shortName ?? "",
  description: p?.description ?? "",
  type: p?.type ?? "stock",
  sku: p?.sku ?? "",
  internalCode: p?.internalCode ?? "",
  categoryId: p?.categoryId ?? "",
  brandId: p?.brandId ?? "",
  internalNotes: p?.internalNotes ?? "",
  active: p ? p.status === "active" : true,
});

/** The retail product editor: General first, then variants, barcodes and images. */
export function ProductEditorSheet({
  open,
  product,
  categories,
  brands,
  onClose,
  onSaved,
  onArchived,
}: {
  open: boolean;
  product: ErpProduct | null;
  categories: Named[];
  brands: Named[];
  onClose(): void;
  onSaved(id: string, isNew: boolean): void;
  onArchived(id: string): void;
}) {
  const { t } = useTranslation();
  const { check } = usePermission();
  const [current, setCurrent] = useState<ErpProduct | null>(product);
  const [form, setForm] = useState<Form>(formOf(product));
  const [busy, setBusy] = useState(false);
  const [tab, setTab] = useState("general");

  useEffect(() => {
    setCurrent(product);
    setForm(formOf(product));
    setTab("general");
  }, [product, open]);

  const readOnly = !!current && !isEditable(current.status);
  const mayEdit =
    (current ? check("erp.products.edit") : check("erp.products.create")) && !readOnly;
  const patch = (change: Partial<Form>) => setForm((f) => ({ ...f, ...change }));

  const save = async () => {
    if (busy || !mayEdit) return;
    if (!form.name.trim())
      return void toast({
        title: t("erp.products.name_required", "A name is required"),
        variant: "destructive",
      });
    setBusy(true);
    const fields = {
      name: form.name.trim(),
      shortName: form.shortName.trim(),
      description: form.description.trim(),
      sku: form.sku.trim(),
      internalCode: form.internalCode.trim(),
      internalNotes: form.internalNotes.trim(),
      type: form.type,
      categoryId: form.categoryId,
      brandId: form.brandId,
      status: form.active ? "active" : "inactive",
    };
    try {
      if (current) {
        await updateProduct(current.id, fields);
        markIndexStale();
        onSaved(current.id, false);
        toast({ title: t("erp.products.saved", "Product saved") });
        onClose();
      } else {
        const created = await createProduct(fields);
        markIndexStale();
        setCurrent(created);
        onSaved(created.id, true);
        toast({
          title: t("erp.products.created_add_variants", "Product created — now add its variants"),
        });
      }
    } catch (error) {
      toastError(t("erp.products.save_failed", "Could not save the product"), messageOf(error));
    } finally {
      setBusy(false);
    }
  };

  const archive = async () => {
    if (!current) return;
    setBusy(true);
    try {
      await archiveProduct(current.id);
      markIndexStale();
      onArchived(current.id);
      toast({ title: t("erp.products.archived", "Product archived") });
      onClose();
    } catch (error) {
      toastError(
        t("erp.products.archive_failed", "Could not archive the product"),
        messageOf(error),
      );
    } finally {
      setBusy(false);
    }
  };

  useEffect(() => {
    if (!open) return;
    const onSave = () => void save();
    window.addEventListener("erp:product-form:save", onSave);
    return () => window.removeEventListener("erp:product-form:save", onSave);
  });

  const select = (value: string, list: Named[], onChange: (v: string) => void, label: string) => (
    <Field label={label}>
      <Select
        value={value || NONE}
        disabled={!mayEdit}
        onValueChange={(v) => onChange(v === NONE ? "" : v)}
        options={[
          { value: NONE, label: t("erp.products.none", "None") },
          ...list.map((x) => ({ value: x.id, label: x.name })),
        ]}
        aria-label={label}
      />
    </Field>
  );

  return (
    <Sheet open={open} onOpenChange={(o) => !o && onClose()}>
      <SheetContent
        className="flex w-full max-w-2xl flex-col gap-3 overflow-auto"
        aria-describedby={undefined}
        data-testid="erp-product-editor"
      >
        <DialogHeader>
          <DialogTitle>
            {current
              ? t("erp.products.edit_title", "Edit product")
              : t("erp.products.new_title", "New product")}
          </DialogTitle>
          <p className="text-sm text-muted-foreground" data-testid="editor-item-number">
            {current
              ? current.itemNumber
              : t(
                  "erp.products.new_desc",
                  "Save the general details first, then add variants, barcodes and images.",
                )}
          </p>
        </DialogHeader>
        {readOnly && (
          <Callout tone="warning">
            {t(
              "erp.products.read_only",
              "This product is archived and cannot be edited. Its history stays readable.",
            )}
          </Callout>
        )}
        <Tabs value={tab} onValueChange={setTab} className="flex-1">
          <TabsList>
            <TabsTrigger value="general">{t("erp.products.tab_general", "General")}</TabsTrigger>
            <TabsTrigger value="variants" disabled={!current}>
              {t("erp.products.tab_variants", "Variants")}
            </TabsTrigger>
            <TabsTrigger value="barcodes" disabled={!current}>
              {t("erp.products.tab_barcodes", "Barcodes")}
            </TabsTrigger>
            <TabsTrigger value="images" disabled={!current}>
              {t("erp.products.tab_images", "Images")}
            </TabsTrigger>
          </TabsList>
          <TabsContent value="general" className="flex flex-col gap-3 pt-3">
            <Field label={t("erp.products.name", "Name")}>
              <Input
                value={form.name}
                disabled={!mayEdit}
                onChange={(e) => patch({ name: e.target.value })}
                data-testid="editor-product-name"
              />
            </Field>
            <Field
              label={t("erp.products.short_name", "Short name")}
              hint={t(
                "erp.products.short_name_hint",
                "Printed on receipts when set. Falls back to the full name.",
              )}
            >
              <Input
                value={form.shortName}
                disabled={!mayEdit}
                onChange={(e) => patch({ shortName: e.target.value })}
              />
            </Field>
            <div className="grid grid-cols-2 gap-3">
              <Field label={t("erp.products.type", "Type")}>
                <Select
                  value={form.type}
                  disabled={!mayEdit}
                  onValueChange={(type) => patch({ type })}
                  options={[
                    { value: "stock", label: t("erp.type.stock", "Stock item") },
                    { value: "service", label: t("erp.type.service", "Service") },
                    { value: "non_stock", label: t("erp.type.non_stock", "Non-stock item") },
                  ]}
                  aria-label={t("erp.products.type", "Type")}
                />
              </Field>
              <Field label={t("erp.products.sku", "SKU")}>
                <Input
                  value={form.sku}
                  disabled={!mayEdit}
                  onChange={(e) => patch({ sku: e.target.value })}
                />
              </Field>
              {select(
                form.categoryId,
                categories,
                (categoryId) => patch({ categoryId }),
                t("erp.products.category", "Category"),
              )}
              {select(
                form.brandId,
                brands,
                (brandId) => patch({ brandId }),
                t("erp.products.brand", "Brand"),
              )}
            </div>
            <Field
              label={t("erp.products.internal_notes", "Internal notes")}
              hint={t(
                "erp.products.internal_notes_hint",
                "Back office only — never shown to customers.",
              )}
            >
              <Textarea
                rows={2}
                value={form.internalNotes}
                disabled={!mayEdit}
                onChange={(e) => patch({ internalNotes: e.target.value })}
              />
            </Field>
            <Switch
              checked={form.active}
              disabled={!mayEdit}
              onCheckedChange={(active) => patch({ active })}
              label={t("erp.products.active", "Active")}
            />
            <p className="text-xs text-muted-foreground">
              {t(
                "erp.products.active_hint",
                "Inactive products stay in reports but cannot be sold.",
              )}
            </p>
          </TabsContent>
          {current && (
            <>
              <TabsContent value="variants" className="pt-3">
                <VariantsTab product={current} readOnly={readOnly} mayEdit={mayEdit} />
              </TabsContent>
              <TabsContent value="barcodes" className="pt-3">
                <BarcodesTab product={current} readOnly={readOnly} mayEdit={mayEdit} />
              </TabsContent>
              <TabsContent value="images" className="pt-3">
                <ImagesTab
                  product={current}
                  readOnly={readOnly}
                  mayEdit={mayEdit}
                  onChange={setCurrent}
                />
              </TabsContent>
            </>
          )}
        </Tabs>
        <div className="flex items-center gap-2 border-t border-border pt-3">
          {current && mayEdit && check("erp.products.delete") && (
            <Button variant="destructive" onClick={() => void archive()} disabled={busy}>
              {t("erp.products.archive", "Archive")}
            </Button>
          )}
          <div className="ms-auto flex gap-2">
            <Button variant="outline" onClick={onClose}>
              {t("common.cancel", "Cancel")}
            </Button>
            <Button
              onClick={() => void save()}
              disabled={busy || !mayEdit}
              loading={busy}
              data-testid="editor-product-save"
            >
              {t("common.save", "Save")}
            </Button>
          </div>
        </div>
      </SheetContent>
    </Sheet>
  );
}
