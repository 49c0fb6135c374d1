import { memo } from "react";
import { categoryIcon } from "../catalogue/products/categoryIcons";
import type { Category } from "../settings/useSettingsStore";
import { cn } from "../ui";
import { ALL_CATEGORIES } from "./tillCatalogue";

export interface CategoryBarProps {
  categories: readonly Category[];
  selected: string;
  allLabel: string;
  onSelect(id: string): void;
  /** The list view's rail: a column from 640 px, a strip below. */
  rail?: boolean;
}

/** "All" and the active categories; the chosen one highlighted. */
export const CategoryBar = memo(function CategoryBar(props: CategoryBarProps) {
  const { categories, selected, allLabel, onSelect, rail = false } = props;
  const chip = (id: string, name: string, icon?: string) => {
    const Icon = icon === undefined ? null : categoryIcon(icon);
    return (
      <button
        key={id}
        type="button"
        data-testid="till-category"
        aria-pressed={selected === id}
        onClick={() => onSelect(id)}
        className={cn(
          "flex h-control-md max-w-[12rem] shrink-0 items-center gap-2 rounded-lg border px-3 text-sm font-medium",
          selected === id
            ? "border-primary bg-primary text-primary-foreground"
            : "border-border bg-card hover:bg-accent",
        )}
      >
        {Icon && <Icon className="size-4 shrink-0" aria-hidden="true" />}
        <span className="truncate">{name}</span>
      </button>
    );
  };
  return (
    <nav
      className={cn(
        "flex gap-2 overflow-x-auto pb-1",
        rail && "sm:w-44 sm:shrink-0 sm:flex-col sm:overflow-y-auto sm:overflow-x-hidden",
      )}
    >
      {chip(ALL_CATEGORIES, allLabel)}
      {categories.map((c) => chip(c.id, c.name, c.icon))}
    </nav>
  );
});
