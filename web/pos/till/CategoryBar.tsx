import { memo, useLayoutEffect, useMemo, useRef } from "react";
import { categoryIcon } from "../../catalogue/products/categoryIcons";
import { cn } from "../../ui";
import { followChosen, isChosenNow, type CategoryChoice } from "./categoryChoice";
import { ALL_CATEGORIES } from "./tillCatalogue";
import type { Category } from "../../catalogue/catalogueForms";

export interface CategoryBarProps {
  categories: readonly Category[];
  /** The chosen category; each chip follows it on its own, so a switch leaves the bar as it is. */
  choice: CategoryChoice;
  allLabel: string;
  /** The list view's rail: a column from 640 px, a strip below. */
  rail?: boolean;
}

interface ChipProps {
  id: string;
  name: string;
  icon?: string;
  choice: CategoryChoice;
}

// A chip's two looks, joined once rather than on every switch.
const CHIP =
  "flex h-control-md max-w-[12rem] shrink-0 items-center gap-2 rounded-lg border px-3 text-sm font-medium";
const CHIP_PRESSED = cn(CHIP, "border-primary bg-primary text-primary-foreground");
const CHIP_RESTING = cn(CHIP, "border-border bg-card hover:bg-accent");

/**
 * Memoised, and a switch draws no chip: the chip left and the chip chosen turn their own look,
 * so React visits neither them nor the hundreds of chips beside them.
 */
const CategoryChip = memo(function CategoryChip({ id, name, icon, choice }: ChipProps) {
  const button = useRef<HTMLButtonElement>(null);
  const pressed = isChosenNow(choice, id);
  useLayoutEffect(() => {
    const look = (now: boolean) => {
      const chip = button.current;
      if (!chip) return;
      chip.setAttribute("aria-pressed", String(now));
      chip.className = now ? CHIP_PRESSED : CHIP_RESTING;
    };
    const stop = followChosen(choice, id, look);
    // A switch made after this chip was drawn and before it followed the choice.
    const now = isChosenNow(choice, id);
    if (button.current?.getAttribute("aria-pressed") !== String(now)) look(now);
    return stop;
  }, [choice, id]);
  // The icon is the same on both sides of a switch; kept, it is not built again.
  const iconMark = useMemo(() => {
    const Icon = icon === undefined ? null : categoryIcon(icon);
    return Icon && <Icon className="size-4 shrink-0" aria-hidden="true" />;
  }, [icon]);
  return (
    <button
      ref={button}
      type="button"
      data-testid="till-category"
      aria-pressed={pressed}
      onClick={() => choice.setState({ chosen: id })}
      className={pressed ? CHIP_PRESSED : CHIP_RESTING}
    >
      {iconMark}
      <span className="truncate">{name}</span>
    </button>
  );
});

/** "All" and the active categories; the chosen one highlighted. */
export const CategoryBar = memo(function CategoryBar(props: CategoryBarProps) {
  const { categories, choice, allLabel, rail = false } = props;
  return (
    <nav
      className={cn(
        "flex gap-2 overflow-x-auto pb-1",
        rail && "sm:w-44 sm:shrink-0 sm:flex-col sm:overflow-y-auto sm:overflow-x-hidden",
      )}
    >
      <CategoryChip id={ALL_CATEGORIES} name={allLabel} choice={choice} />
      {categories.map((c) => (
        <CategoryChip key={c.id} id={c.id} name={c.name} icon={c.icon} choice={choice} />
      ))}
    </nav>
  );
});
