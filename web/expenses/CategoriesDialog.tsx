import { Folder, Pencil, Trash2 } from "lucide-react";
import { useTranslation } from "../i18n/translation";
import { Badge, Button, Field, FormDialog, Input, Select, Textarea } from "../ui";
import type { StoreCategory } from "./useExpenseStore";

export interface CategoryDraft {
  id?: string;
  name: string;
  description: string;
  status: "active" | "inactive";
}

export function CategoriesDialog({
  open,
  onOpenChange,
  categories,
  onAdd,
  onEdit,
  onDelete,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  categories: readonly StoreCategory[];
  onAdd: () => void;
  onEdit: (category: StoreCategory) => void;
  onDelete: (category: StoreCategory) => void;
}) {
  const { t } = useTranslation();
  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      title={
        <>
          <Folder className="size-5" aria-hidden="true" />
          {t("expenses.categories.title", "Expense Categories")}
        </>
      }
      footer={<Button onClick={onAdd}>{t("expenses.categories.add", "Add Category")}</Button>}
    >
      {categories.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          {t("expenses.categories.empty", "No categories yet.")}
        </p>
      ) : (
        <ul className="flex flex-col divide-y">
          {categories.map((c) => (
            <li key={c.id} className="flex items-center gap-2 py-2">
              <div className="min-w-0 flex-1">
                <div className="font-medium">{c.name}</div>
                {c.description ? (
                  <div className="text-xs text-muted-foreground">{c.description}</div>
                ) : null}
              </div>
              <Badge variant={c.status === "active" ? "success" : "secondary"}>
                {c.status === "active"
                  ? t("expenses.categories.active", "Active")
                  : t("expenses.categories.inactive", "Inactive")}
              </Badge>
              <Button
                variant="ghost"
                size="icon"
                aria-label={t("expenses.categories.edit", "Edit Category")}
                onClick={() => onEdit(c)}
              >
                <Pencil className="size-4" aria-hidden="true" />
              </Button>
              <Button
                variant="ghost"
                size="icon"
                aria-label={t("common.delete", "Delete")}
                onClick={() => onDelete(c)}
              >
                <Trash2 className="size-4" aria-hidden="true" />
              </Button>
            </li>
          ))}
        </ul>
      )}
    </FormDialog>
  );
}

export function CategoryEditor({
  draft,
  onChange,
  onClose,
  onSave,
}: {
  draft: CategoryDraft | null;
  onChange: (draft: CategoryDraft) => void;
  onClose: () => void;
  onSave: () => void;
}) {
  const { t } = useTranslation();
  if (!draft) return null;
  return (
    <FormDialog
      onOpenChange={(open) => !open && onClose()}
      size="sm"
      title={
        draft.id
          ? t("expenses.categories.edit", "Edit Category")
          : t("expenses.categories.add", "Add Category")
      }
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button onClick={onSave} disabled={!draft.name.trim()} data-testid="category-save">
            {t("common.save", "Save")}
          </Button>
        </>
      }
    >
      <Field label={t("expenses.categories.name", "Name")}>
        <Input
          name="category-name"
          value={draft.name}
          placeholder={t("expenses.categories.name_ph", "Category name")}
          onChange={(e) => onChange({ ...draft, name: e.target.value })}
        />
      </Field>
      <Field label={t("expenses.categories.description", "Description")}>
        <Textarea
          value={draft.description}
          onChange={(e) => onChange({ ...draft, description: e.target.value })}
        />
      </Field>
      <Field label={t("expenses.categories.status", "Status")}>
        <Select
          value={draft.status}
          onValueChange={(status) =>
            onChange({ ...draft, status: status as CategoryDraft["status"] })
          }
          options={[
            { value: "active", label: t("expenses.categories.active", "Active") },
            { value: "inactive", label: t("expenses.categories.inactive", "Inactive") },
          ]}
        />
      </Field>
    </FormDialog>
  );
}
