import { useState } from "react";
import { useTranslation } from "../i18n/translation";
import { Button, Field, FormDialog, Input } from "../ui";
import type { TableCard } from "./floorCards";

export function FloorDialog({
  open,
  onClose,
  onCreate,
}: {
  open: boolean;
  onClose(): void;
  onCreate(name: string): void;
}) {
  const { t } = useTranslation();
  const [name, setName] = useState("");
  const confirm = () => {
    const trimmed = name.trim();
    if (!trimmed) return;
    onCreate(trimmed);
    setName("");
  };
  return (
    <FormDialog
      open={open}
      onOpenChange={(o) => !o && onClose()}
      title={t("tables.add_new_floor", "Add New Floor")}
      description={t(
        "tables.add_floor_desc",
        "Create a new floor area for your restaurant layout.",
      )}
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button onClick={confirm}>{t("tables.floor_mgmt_confirm_add", "Create Floor")}</Button>
        </>
      }
    >
      <Field label={t("tables.floor_name", "Floor Name")}>
        <Input
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => e.key === "Enter" && confirm()}
        />
      </Field>
    </FormDialog>
  );
}

/** The plan's search: the typed text stays in force as the page's filter. */
export function SearchTablesDialog({
  open,
  onClose,
  text,
  onText,
  results,
}: {
  open: boolean;
  onClose(): void;
  text: string;
  onText(text: string): void;
  results: readonly TableCard[];
}) {
  const { t } = useTranslation();
  return (
    <FormDialog
      open={open}
      onOpenChange={(o) => !o && onClose()}
      title={t("tables.search", "Search tables")}
      description={t("tables.search_description", "Find a table by its label or guest name.")}
    >
      <div className="flex gap-2">
        <Input
          autoFocus
          size="lg"
          value={text}
          placeholder={t("tables.search_placeholder", "Search table...")}
          onChange={(e) => onText(e.target.value)}
        />
        <Button variant="ghost" onClick={() => onText("")}>
          {t("common.clear", "Clear")}
        </Button>
        <span className="self-center text-xs text-muted-foreground">ESC</span>
      </div>
      {text && (
        <div className="flex flex-col gap-1">
          <span className="text-sm text-muted-foreground">
            {t("tables.search_results", "{{count}} results", { count: results.length })}
          </span>
          {results.map((c) => (
            <Button key={c.id} variant="ghost" className="justify-start" onClick={onClose}>
              <span
                className={
                  c.status === "available"
                    ? "h-2 w-2 rounded-full bg-muted-foreground"
                    : "h-2 w-2 rounded-full bg-primary"
                }
              />
              {c.label}
            </Button>
          ))}
        </div>
      )}
    </FormDialog>
  );
}
