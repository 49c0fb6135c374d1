import type { Translate } from "../../i18n/translation";
import { Badge, Button, cn, Field, focusRing, FormDialog, Input, Select } from "../../ui";
import { availableIcons } from "./categoryIcons";
import type { CategoryForm } from "./productsPage";
import { usePrintersStore } from "../../printing/usePrintersStore";

export function CategoryEditorDialog({
  open,
  editing,
  form,
  onForm,
  onClose,
  onSave,
  saving,
  t,
}: {
  open: boolean;
  /** True when an existing category is edited. */
  editing: boolean;
  form: CategoryForm;
  onForm: (form: CategoryForm) => void;
  onClose: () => void;
  onSave: () => void;
  saving: boolean;
  t: Translate;
}) {
  const printers = usePrintersStore((s) => s.kitchenPrinters);
  const stations = usePrintersStore((s) => s.kitchenStations).filter((s) => s.active !== false);
  const set = (patch: Partial<CategoryForm>) => onForm({ ...form, ...patch });
  return (
    <FormDialog
      open={open}
      onOpenChange={(next) => !next && !saving && onClose()}
      size="lg"
      data-testid="category-editor"
      title={
        editing
          ? t("products.edit_category", "Edit Category")
          : t("products.add_category", "Add Category")
      }
      footer={
        <>
          <Button variant="outline" disabled={saving} onClick={onClose}>
            {t("products.cancel", "Cancel")}
          </Button>
          <Button data-testid="category-save" loading={saving} onClick={onSave}>
            {t("products.save_category", "Save Category")}
          </Button>
        </>
      }
    >
      <div className="grid gap-4 sm:grid-cols-2">
        <Field label={t("products.category_name", "Category Name")} className="sm:col-span-2">
          <Input
            data-testid="category-name"
            value={form.name}
            placeholder={t("products.category_name_placeholder", "e.g., Appetizers")}
            onChange={(e) => set({ name: e.target.value })}
          />
        </Field>
        <Field label={t("products.status", "Status")}>
          <Select
            value={form.status}
            options={[
              { value: "active", label: t("products.active", "Active") },
              { value: "inactive", label: t("products.inactive", "Inactive") },
            ]}
            onValueChange={(status) => set({ status: status as CategoryForm["status"] })}
          />
        </Field>
        <Field label={t("products.category_kitchen_printer", "Kitchen Printer")}>
          <Select
            value={form.printerId}
            options={[
              { value: "default", label: t("products.global_default", "Global Default") },
              { value: "none", label: t("products.no_printer", "No Printer") },
              ...printers.map((p) => ({ value: p.id, label: p.name })),
            ]}
            onValueChange={(printerId) => set({ printerId })}
          />
        </Field>
        <Field
          label={t("products.category_kitchen_station", "Kitchen Station")}
          hint={t(
            "products.category_station_hint",
            "All products in this category route to this station (unless a product overrides it).",
          )}
          className="sm:col-span-2"
        >
          <Select
            value={form.stationId}
            options={[
              { value: "none", label: t("products.no_station", "No station") },
              ...stations.map((s) => ({ value: s.id, label: s.name })),
            ]}
            onValueChange={(stationId) => set({ stationId })}
          />
        </Field>
        <div className="flex flex-col gap-2 sm:col-span-2">
          <div className="flex items-center gap-2 text-sm font-medium">
            {t("products.category_icon", "Category Icon")}
            <Badge variant="secondary" data-testid="category-icon-name">
              {form.icon}
            </Badge>
          </div>
          <div className="grid grid-cols-8 gap-1 sm:grid-cols-10" role="radiogroup">
            {availableIcons.map(({ name, icon: Icon }) => (
              <button
                key={name}
                type="button"
                role="radio"
                aria-checked={form.icon === name}
                aria-label={name}
                title={name}
                className={cn(
                  "flex aspect-square items-center justify-center rounded-md border",
                  form.icon === name
                    ? "border-primary bg-primary text-primary-foreground"
                    : "hover:bg-accent",
                  focusRing,
                )}
                onClick={() => set({ icon: name })}
              >
                <Icon className="size-5" aria-hidden="true" />
              </button>
            ))}
          </div>
        </div>
      </div>
    </FormDialog>
  );
}
