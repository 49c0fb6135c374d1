// Items grouped by category for tickets: groups in the order of their first item, items in
// their order inside a group.
import { useCatalogueStore } from "../catalogue/useCatalogueStore";

export const UNCATEGORIZED = "__uncategorized__";

export interface CategorizedItem {
  categoryId?: string | null;
  category?: string | null;
}

export interface ItemGroup<T> {
  key: string;
  title: string;
  items: T[];
}

export function getCategoryNameMap(): Map<string, string> {
  const names = new Map<string, string>();
  for (const category of useCatalogueStore.getState().categories ?? []) {
    if (category?.id) names.set(category.id, category.name ?? "");
  }
  return names;
}

export function groupItemsByCategory<T extends CategorizedItem>(
  items: readonly T[],
  names: ReadonlyMap<string, string>,
): ItemGroup<T>[] {
  const groups: ItemGroup<T>[] = [];
  const byKey = new Map<string, ItemGroup<T>>();
  for (const item of items) {
    const key = item.categoryId || item.category || UNCATEGORIZED;
    let group = byKey.get(key);
    if (!group) {
      const named = item.categoryId ? names.get(item.categoryId) : undefined;
      group = { key, title: named ?? item.category ?? "", items: [] };
      byKey.set(key, group);
      groups.push(group);
    }
    group.items.push(item);
  }
  return groups;
}

export interface GroupedWalk<T> {
  separator(): void | Promise<void>;
  title(title: string): void | Promise<void>;
  item(item: T): void | Promise<void>;
}

/**
 * Every layout's item order: with `sortItemsByCategory` the groups, a separator between
 * them and, with `showCategoryTitle`, each named group's title first; else the items as given.
 */
export async function walkItems<T extends CategorizedItem>(
  items: readonly T[],
  config: { sortItemsByCategory?: unknown; showCategoryTitle?: unknown },
  walk: GroupedWalk<T>,
): Promise<void> {
  if (config.sortItemsByCategory !== true) {
    for (const item of items) await walk.item(item);
    return;
  }
  const groups = groupItemsByCategory(items, getCategoryNameMap());
  for (const [index, group] of groups.entries()) {
    if (index > 0) await walk.separator();
    if (config.showCategoryTitle === true && group.title) await walk.title(group.title);
    for (const item of group.items) await walk.item(item);
  }
}
