import { isServerTerminal } from "../shell/cloud/cloudBridge";
import { useExpenseStore } from "./useExpenseStore";

let categoriesLoad: Promise<void> | null = null;

/** Only the server terminal keeps the expenses in memory; names come from the categories. */
export function loadExpenseCategories(): Promise<void> {
  categoriesLoad = isServerTerminal().then((server) =>
    server ? useExpenseStore.getState().syncCategories() : undefined,
  );
  return categoriesLoad;
}

export async function loadExpenses(): Promise<void> {
  if (!(await isServerTerminal())) return;
  await categoriesLoad?.catch(() => {});
  await useExpenseStore.getState().syncExpenses();
}
