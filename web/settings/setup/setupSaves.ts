import { categoriesApi } from "../../catalogue/categoriesApi";
import type { CashRegister } from "../../cash/useCashRegisterStore";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import type { PrinterRecord } from "../../printing/printersApi";
import { formatAmount } from "../../format/currency";
import { readNumberEntry } from "../../ui/numberEntry";
import { useSettingsStore } from "../useSettingsStore";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";
import { usePrintersStore } from "../../printing/usePrintersStore";

export const WIZARD_STEPS = ["business", "cash", "printing", "kitchen", "menu"] as const;

/** Amounts as the wizard shows them, from what is being entered. */
export function previewAmount(amount: number, symbol: string, position: string, space: boolean) {
  return formatAmount(amount, 2, { symbol: symbol.trim() || "$", position, space });
}

/** A register's accepted methods: a list as is, a text split at commas; "cash" when none. */
export function registerMethods(accept: unknown): string[] {
  const list = Array.isArray(accept)
    ? accept.map(String)
    : typeof accept === "string"
      ? accept.split(",").map((m) => m.trim())
      : [];
  const methods = list.filter(Boolean);
  return methods.length > 0 ? methods : ["cash"];
}

/** The register the wizard edits: the first active one, else the first one. */
export function registerToEdit(registers: readonly CashRegister[]): CashRegister | undefined {
  return registers.find((r) => r.status === "active") ?? registers[0];
}

/** A typed opening balance read strictly ("1o0", "0x10" and "1e3" are no amounts); null if refused. */
export function openingBalanceOf(text: string): number | null {
  const reading = readNumberEntry(text, { decimals: 2 });
  return reading.ok ? reading.value : null;
}

/** A menu item's typed price, 0 or more, read strictly; null when refused or empty. */
export const menuPriceOf = openingBalanceOf;

export function openingBalanceValid(text: string): boolean {
  return openingBalanceOf(text) !== null;
}

export interface CashEntries {
  name: string;
  methods: string[];
  balance: string;
}

/**
 * Saves the cash step: only name, methods and status of an existing register (its balance
 * moves only through movements), or a new register with its opening balance.
 */
export async function saveCashStep(entries: CashEntries, existing: CashRegister | undefined) {
  const cash = useCashRegisterStore.getState();
  const name = entries.name.trim();
  if (existing) {
    const same =
      Array.isArray(existing.accept) &&
      existing.name === name &&
      existing.accept.length === entries.methods.length &&
      entries.methods.every((m) => existing.accept.includes(m));
    if (!same)
      await cash.updateRegister({
        id: existing.id,
        name,
        accept: entries.methods,
        status: "active",
      });
  } else {
    await cash.addRegister({
      name,
      initialBalance: openingBalanceOf(entries.balance) ?? 0,
      status: "active",
      accept: entries.methods,
    });
  }
  await cash.syncRegisters();
}

/** Each station's linked kitchen printer by name, as the step shows it before any choice. */
export function linkedPrinterNames(
  stations: readonly { id: string; printerId?: string }[],
  printers: readonly PrinterRecord[],
): Record<string, string> {
  const out: Record<string, string> = {};
  for (const s of stations) {
    const printer = printers.find((p) => p.type === "kitchen" && p.id === s.printerId);
    if (printer) out[s.id] = printer.name;
  }
  return out;
}

/**
 * Saves the kitchen step: only the stations whose choice the user changed (`choices`, by station
 * id), so a save made before the stations loaded, or one that left a row alone, moves no ticket.
 * A chosen name that has no kitchen printer gets one (an empty connection prints to the system
 * printer of that name); a station keeps its own printer when the name chosen is that printer's,
 * so two printers of one name are never merged into one.
 */
export async function saveKitchenStep(choices: Readonly<Record<string, string>>) {
  const store = () => usePrintersStore.getState();
  const kitchenPrinters = () => store().printers.filter((p) => p.type === "kitchen");
  const chosen = (id: string) => (choices[id] ?? "").trim();
  const edited = () => store().kitchenStations.filter((s) => Object.hasOwn(choices, s.id));
  const names = [...new Set(edited().map((s) => chosen(s.id)))].filter(Boolean);
  for (const name of names) {
    if (!kitchenPrinters().some((p) => p.name === name))
      await store().addKitchenPrinter({
        name,
        connection: "",
        copies: 1,
        isEnabled: true,
        autoPrintOnOrder: true,
      });
  }
  const idByName = new Map<string, string>();
  for (const p of kitchenPrinters()) idByName.set(p.name, p.id);
  await Promise.all(
    edited().map((station) => {
      const name = chosen(station.id);
      const own = kitchenPrinters().find((p) => p.id === station.printerId);
      const wanted = !name ? "" : own?.name === name ? own.id : (idByName.get(name) ?? "");
      return wanted === (station.printerId ?? "")
        ? undefined
        : store().updateStation(station.id, { printerId: wanted });
    }),
  );
}

export interface MenuItemEntry {
  name: string;
  price: number;
  category: string;
}

/**
 * Saves the menu step and answers what is still pending: created categories and items leave
 * the lists, so a retry creates only the ones that failed.
 */
export async function saveMenuStep(
  categories: readonly string[],
  items: readonly MenuItemEntry[],
): Promise<{ categories: string[]; items: MenuItemEntry[] }> {
  const key = (name: string) => name.trim().toLowerCase();
  const ids = new Map<string, string>();
  for (const c of useCatalogueStore.getState().categories) ids.set(key(c.name), c.id);
  let pendingCategories = [...categories];
  for (const name of categories) {
    if (ids.has(key(name))) {
      pendingCategories = pendingCategories.filter((c) => c !== name);
      continue;
    }
    let created;
    try {
      created = await categoriesApi.create({ name: name.trim(), isActive: true });
    } catch (error) {
      // The ones made so far join the store, so a retry does not make them again.
      await useSettingsStore.getState().syncData();
      throw error;
    }
    ids.set(key(name), created.id);
    pendingCategories = pendingCategories.filter((c) => c !== name);
  }
  const failed: MenuItemEntry[] = [];
  for (const item of items) {
    const categoryId = ids.get(key(item.category));
    if (!categoryId) {
      failed.push(item);
      continue;
    }
    try {
      await useCatalogueStore.getState().addProduct({
        name: item.name,
        price: item.price,
        categoryId,
        image: "",
        availability: "active",
      });
    } catch (error) {
      console.error(
        "[setup] product create failed",
        item.name,
        (error as { response?: unknown })?.response ?? error,
      );
      failed.push(item);
    }
  }
  await useSettingsStore.getState().syncData();
  if (failed.length > 0) {
    const error = new Error(`Failed to save: ${failed.map((i) => i.name).join(", ")}`);
    (error as Error & { pending?: unknown }).pending = {
      categories: pendingCategories,
      items: failed,
    };
    throw error;
  }
  return { categories: pendingCategories, items: [] };
}
