import * as Popover from "@radix-ui/react-popover";
import { Check, ChevronDown, Loader2, X } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "../i18n/translation";
import { cn } from "./cn";
import { controlFrame, controlHeights } from "./Input";
import { popoverPanel, spinning } from "./pickerStyles";

export type SelectOption = {
  value: string;
  label: string;
  keywords?: string[];
  group?: string;
  icon?: ReactNode;
  disabled?: boolean;
};

export const SHOWN_OPTIONS_LIMIT = 100;

/** The options a query shows (at most 100) and how many more match. */
export function matchOptions(options: readonly SelectOption[], search: string) {
  const query = search.trim().toLowerCase();
  const matches =
    query === ""
      ? options
      : options.filter(
          (o) =>
            o.label.toLowerCase().includes(query) ||
            (o.keywords ?? []).some((k) => k.toLowerCase().includes(query)),
        );
  return {
    shown: matches.slice(0, SHOWN_OPTIONS_LIMIT),
    hidden: Math.max(0, matches.length - SHOWN_OPTIONS_LIMIT),
  };
}

/** Shown options by group, groups in order of first appearance; ungrouped ones under no heading. */
export function groupOptions(options: readonly SelectOption[]) {
  const groups: { group: string | undefined; options: SelectOption[] }[] = [];
  for (const option of options) {
    let entry = groups.find((g) => g.group === option.group);
    if (!entry) groups.push((entry = { group: option.group, options: [] }));
    entry.options.push(option);
  }
  return groups;
}

export type SearchableSelectProps = {
  value: string;
  onValueChange: (value: string) => void;
  options: readonly SelectOption[];
  placeholder?: string;
  searchPlaceholder?: string;
  searchable?: boolean;
  clearable?: boolean;
  clearValue?: string;
  loading?: boolean;
  disabled?: boolean;
  emptyText?: string;
  align?: "start" | "center" | "end";
  size?: "sm" | "md";
  triggerClassName?: string;
  contentClassName?: string;
  ariaLabel?: string;
  triggerTabIndex?: number;
  /** The trigger's id, so a Field's label names it. */
  id?: string;
};

export function SearchableSelect({
  value,
  onValueChange,
  options,
  placeholder,
  searchPlaceholder,
  searchable = true,
  clearable = false,
  clearValue = "",
  loading = false,
  disabled = false,
  emptyText,
  align = "start",
  size = "md",
  triggerClassName,
  contentClassName,
  ariaLabel,
  triggerTabIndex,
  id,
}: SearchableSelectProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const [highlight, setHighlight] = useState(0);
  const listRef = useRef<HTMLDivElement>(null);
  const { shown, hidden } = useMemo(() => matchOptions(options, search), [options, search]);
  // Rows in the order they are drawn, so the highlight follows the groups.
  const rows = useMemo(() => groupOptions(shown).flatMap((g) => g.options), [shown]);
  const selected = options.find((o) => o.value === value);

  useEffect(() => {
    listRef.current
      ?.querySelector('[data-highlighted="true"]')
      ?.scrollIntoView?.({ block: "nearest" });
  }, [highlight, open]);

  const openChange = (next: boolean) => {
    if (disabled && next) return;
    if (next) {
      setSearch("");
      setHighlight(0);
    }
    setOpen(next);
  };
  const pick = (option: SelectOption | undefined) => {
    if (!option || option.disabled) return;
    onValueChange(option.value);
    setOpen(false);
  };
  const onKeyDown = (event: React.KeyboardEvent) => {
    const last = rows.length - 1;
    const moves: Record<string, () => number> = {
      ArrowDown: () => Math.min(highlight + 1, last),
      ArrowUp: () => Math.max(highlight - 1, 0),
      Home: () => 0,
      End: () => Math.max(last, 0),
    };
    if (moves[event.key]) {
      event.preventDefault();
      setHighlight(moves[event.key]());
    } else if (event.key === "Enter") {
      event.preventDefault();
      pick(rows[highlight]);
    }
  };

  let rowIndex = -1;
  return (
    <Popover.Root open={open} onOpenChange={openChange}>
      <div className={cn("relative w-full", triggerClassName)}>
        <Popover.Trigger
          className={cn(
            controlFrame,
            controlHeights[size],
            "flex items-center justify-between gap-2 text-start",
          )}
          id={id}
          disabled={disabled}
          aria-label={ariaLabel}
          tabIndex={triggerTabIndex}
        >
          {selected ? (
            <span className={cn("flex min-w-0 items-center gap-2 truncate", clearable && "pe-6")}>
              {selected.icon}
              {selected.label}
            </span>
          ) : (
            <span className="truncate text-muted-foreground">{placeholder}</span>
          )}
          {loading ? (
            <Loader2 className={cn("size-4", spinning)} aria-hidden="true" />
          ) : (
            <ChevronDown className="size-4 shrink-0 opacity-60" aria-hidden="true" />
          )}
        </Popover.Trigger>
        {clearable && !disabled && value !== clearValue ? (
          <button
            type="button"
            className="absolute end-9 top-1/2 -translate-y-1/2 rounded-sm p-0.5 text-muted-foreground hover:text-foreground"
            aria-label={t("common.clear", "Clear")}
            onClick={() => onValueChange(clearValue)}
          >
            <X className="size-3.5" aria-hidden="true" />
          </button>
        ) : null}
      </div>
      <Popover.Portal>
        <Popover.Content
          align={align}
          sideOffset={4}
          className={cn(popoverPanel, "p-1", contentClassName)}
          style={{ minWidth: "max(12rem, var(--radix-popover-trigger-width))" }}
          onKeyDown={onKeyDown}
        >
          {searchable ? (
            <input
              className="mb-1 h-control-sm w-full border-b bg-transparent px-2 text-sm outline-none"
              autoFocus
              value={search}
              placeholder={searchPlaceholder ?? t("common.search", "Search")}
              onChange={(event) => {
                setSearch(event.target.value);
                setHighlight(0);
              }}
            />
          ) : null}
          <div className="max-h-64 overflow-y-auto" role="listbox" ref={listRef}>
            {loading ? (
              <div className="flex justify-center p-2 text-muted-foreground">
                <Loader2 className={cn("size-4", spinning)} aria-hidden="true" />
              </div>
            ) : rows.length === 0 ? (
              <div className="p-2 text-center text-sm text-muted-foreground">
                {emptyText ?? t("common.no_results", "No results")}
              </div>
            ) : (
              groupOptions(shown).map(({ group, options: groupRows }) => (
                <div key={group ?? ""} role="group" aria-label={group}>
                  {group ? (
                    <div className="px-2 pb-0.5 pt-1.5 text-xs font-semibold text-muted-foreground">
                      {group}
                    </div>
                  ) : null}
                  {groupRows.map((option) => {
                    rowIndex += 1;
                    const index = rowIndex;
                    return (
                      <div
                        key={option.value}
                        role="option"
                        aria-selected={option.value === value}
                        aria-disabled={option.disabled || undefined}
                        data-highlighted={index === highlight}
                        className={cn(
                          "flex cursor-pointer items-center gap-2 rounded-md p-2 text-sm data-[highlighted=true]:bg-accent",
                          option.disabled && "cursor-not-allowed opacity-45",
                        )}
                        onPointerMove={() => setHighlight(index)}
                        onClick={() => pick(option)}
                      >
                        {option.icon}
                        <span className="flex-1">{option.label}</span>
                        {option.value === value ? (
                          <Check className="size-3.5" aria-hidden="true" />
                        ) : null}
                      </div>
                    );
                  })}
                </div>
              ))
            )}
          </div>
          {!loading && hidden > 0 ? (
            <div className="p-2 text-center text-xs text-muted-foreground">
              {t("common.more_keep_typing", "+{{count}} more — keep typing", { count: hidden })}
            </div>
          ) : null}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
