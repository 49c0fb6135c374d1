import { X } from "lucide-react";
import { useTranslation } from "../i18n/translation";
import { PRESET_LABELS } from "../format/dateRanges";
import { Button, DateRangePicker, Input, SearchableSelect, cn } from "../ui";
import type { ExpenseFilter } from "./expensesApi";
import { activeQuickRange, QUICK_RANGES, quickRange } from "./expensesPage";

export function ExpenseSelects({
  filter,
  onChange,
  categories,
  registers,
  creators,
}: {
  filter: ExpenseFilter;
  onChange: (patch: Partial<ExpenseFilter>) => void;
  categories: readonly { id: string; name: string }[];
  registers: readonly { id: string; name: string }[];
  creators: readonly string[];
}) {
  const { t } = useTranslation();
  const select = (
    key: "categoryId" | "sourceId" | "createdBy" | "attachment",
    label: string,
    all: string,
    options: { value: string; label: string }[],
  ) => (
    <SearchableSelect
      size="sm"
      ariaLabel={label}
      searchable={false}
      clearable
      clearValue="all"
      value={filter[key] ?? "all"}
      onValueChange={(value) => onChange({ [key]: value } as Partial<ExpenseFilter>)}
      options={[{ value: "all", label: all }, ...options]}
    />
  );
  return (
    <>
      {select(
        "categoryId",
        t("expenses.filters.category", "Category"),
        t("expenses.filters.all_categories", "All Categories"),
        categories.map((c) => ({ value: c.id, label: c.name })),
      )}
      {select(
        "sourceId",
        t("expenses.filters.register", "Cash Register"),
        t("expenses.filters.all_registers", "All Registers"),
        registers.map((r) => ({ value: r.id, label: r.name })),
      )}
      {select(
        "createdBy",
        t("expenses.filters.user", "Created By"),
        t("expenses.filters.all_users", "All Users"),
        creators.map((name) => ({ value: name, label: name })),
      )}
      {select(
        "attachment",
        t("expenses.filters.attachment", "Attachment"),
        t("expenses.filters.all_attachments", "All"),
        [
          { value: "with", label: t("expenses.filters.with_attachment", "With Attachment") },
          {
            value: "without",
            label: t("expenses.filters.without_attachment", "Without Attachment"),
          },
        ],
      )}
    </>
  );
}

export function QuickRangeChips({
  filter,
  onChange,
}: {
  filter: ExpenseFilter;
  onChange: (patch: Partial<ExpenseFilter>) => void;
}) {
  const { t } = useTranslation();
  const active = activeQuickRange(filter);
  return (
    <div className="flex flex-wrap items-center gap-2">
      <span className="text-sm text-muted-foreground">
        {t("expenses.chips.title", "Quick Range")}
      </span>
      {QUICK_RANGES.map((key) => (
        <button
          key={key}
          type="button"
          aria-pressed={active === key}
          onClick={() => onChange(quickRange(key))}
          className={cn(
            "rounded-full border px-3 py-1 text-xs",
            active === key
              ? "border-primary bg-primary text-primary-foreground"
              : "hover:bg-accent",
          )}
        >
          {t(`expenses.chips.${key}`, PRESET_LABELS[key])}
        </button>
      ))}
    </div>
  );
}

export function DateAndSearch({
  filter,
  search,
  onSearch,
  onChange,
}: {
  filter: ExpenseFilter;
  search: string;
  onSearch: (text: string) => void;
  onChange: (patch: Partial<ExpenseFilter>) => void;
}) {
  const { t } = useTranslation();
  return (
    <>
      <DateRangePicker
        clearable
        value={{ from: filter.from ?? undefined, to: filter.to ?? undefined }}
        onChange={(range) =>
          onChange({ from: range?.from ?? null, to: range?.to ?? range?.from ?? null })
        }
      />
      <div className="relative min-w-48 flex-1">
        <Input
          value={search}
          placeholder={t("expenses.filters.search", "Search expenses…")}
          onChange={(e) => onSearch(e.target.value)}
        />
        {search ? (
          <Button
            variant="ghost"
            size="icon"
            className="absolute end-1 top-1/2 -translate-y-1/2"
            aria-label={t("common.clear", "Clear")}
            onClick={() => onSearch("")}
          >
            <X className="size-4" aria-hidden="true" />
          </Button>
        ) : null}
      </div>
    </>
  );
}
