// Which kitchen station shows a line and which kitchen printer prints it, and the printing of
// one ticket per printer for an order.
import type { KitchenStation } from "../printing/kitchenStationsApi";
import type { PrinterRecord } from "../printing/printersApi";
import { handleSmartPrint } from "../printing/smartPrint";
import { messageOf } from "../shell/errorMessage";
import { getTranslator, useLanguageStore } from "../i18n/translation";
import { toastError } from "../shell/providers/toast";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";
import { usePrintersStore } from "../printing/usePrintersStore";

/** What routing reads of a line (a cart line). */
export interface RoutedLine {
  kitchenStationId?: string;
  /**
   * A product's own route: empty (or `default`, or `none` as products were stored before they
   * could say otherwise) follows the category; `never` keeps it out of the kitchen; otherwise a
   * printer id.
   */
  kitchenPrinterId?: string;
  categoryId?: string;
  [field: string]: unknown;
}

/** What routing reads of a category. */
export interface RoutingCategory {
  id: string;
  stationId?: string;
  printerId?: string;
}

export interface RoutingResult {
  stationId?: string;
  stationLabel?: string;
  printerId?: string;
}

export interface KitchenTicketOrder {
  id?: string;
  orderNumber?: string;
  items?: unknown;
  [field: string]: unknown;
}

export const NO_PRINTER = "none";
export const DEFAULT_PRINTER = "default";
/** A product's route chosen by the user: it never goes to the kitchen. */
export const NEVER_TO_KITCHEN = "never";
export const MAX_KITCHEN_COPIES = 10;
export const KITCHEN_COPY_GAP_MS = 150;

const names = (id: unknown): id is string =>
  typeof id === "string" &&
  id !== "" &&
  id !== NO_PRINTER &&
  id !== DEFAULT_PRINTER &&
  id !== NEVER_TO_KITCHEN;

function activeStationById(id: unknown, stations: readonly KitchenStation[]) {
  if (!names(id)) return undefined;
  return stations.find((s) => s.id === id && s.active);
}

function activeStationByPrinter(printerId: string, stations: readonly KitchenStation[]) {
  return stations.find((s) => s.active && s.printerId === printerId);
}

function fromStation(station: KitchenStation): RoutingResult {
  const result: RoutingResult = {
    stationId: station.id,
    stationLabel: station.code || station.name,
  };
  if (station.printerId) result.printerId = station.printerId;
  return result;
}

function fromPrinter(printerId: string, stations: readonly KitchenStation[]): RoutingResult {
  const station = activeStationByPrinter(printerId, stations);
  return station ? { ...fromStation(station), printerId } : { printerId };
}

/**
 * The first rule that applies decides. A line nothing routes goes to the default station, else
 * to the default printer: only a choice (the product's `never`, the category's `none`) keeps a
 * line from the kitchen.
 */
export function resolveItemRouting(
  line: RoutedLine,
  categories?: readonly RoutingCategory[] | null,
  stations?: readonly KitchenStation[] | null,
): RoutingResult {
  const allStations = stations ?? [];
  const category = line.categoryId
    ? (categories ?? []).find((c) => c.id === line.categoryId)
    : undefined;

  const lineStation = activeStationById(line.kitchenStationId, allStations);
  if (lineStation) return fromStation(lineStation);
  if (line.kitchenPrinterId === NEVER_TO_KITCHEN) return { printerId: NO_PRINTER };
  const categoryStation = activeStationById(category?.stationId, allStations);
  if (categoryStation) return fromStation(categoryStation);
  if (names(line.kitchenPrinterId)) return fromPrinter(line.kitchenPrinterId, allStations);
  if (names(category?.printerId)) return fromPrinter(category.printerId, allStations);
  if (category?.printerId === NO_PRINTER) return { printerId: NO_PRINTER };
  const defaultStation = allStations.find((s) => s.active && s.isDefault);
  if (defaultStation) return fromStation(defaultStation);
  return { printerId: DEFAULT_PRINTER };
}

/**
 * The route a product holds, as its editor shows and saves it: empty follows the category (also
 * the `none` and `default` products were stored with before they could say otherwise); `never`;
 * or a printer id.
 */
export function productRouteOf(kitchenPrinterId: string | undefined): string {
  const id = kitchenPrinterId ?? "";
  return id === NO_PRINTER || id === DEFAULT_PRINTER ? "" : id;
}

/** Whether routing keeps the line out of the kitchen (by the product's or category's choice). */
export function staysOutOfKitchen(result: RoutingResult): boolean {
  return !result.stationId && printerKeyOf(result) === NO_PRINTER;
}

export function resolveEffectiveKitchenPrinterId(
  line: RoutedLine,
  categories?: readonly RoutingCategory[] | null,
  stations?: readonly KitchenStation[] | null,
): string | undefined {
  return resolveItemRouting(line, categories, stations).printerId;
}

/** The value lines are grouped by for printing: no printer at all is `none`. */
export function printerKeyOf(result: RoutingResult): string {
  return result.printerId || NO_PRINTER;
}

const currentT = () => getTranslator(useLanguageStore.getState().language);

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export function kitchenCopies(copies: unknown): number {
  const n = Math.floor(Number(copies));
  if (!Number.isFinite(n) || n < 1) return 1;
  return Math.min(MAX_KITCHEN_COPIES, n);
}

const REASON_TEXTS: Readonly<Record<string, string>> = {
  unconfigured: "No printer configured",
  "transport-failed": "Printer unreachable",
  "render-failed": "Could not render",
  unconfirmed: "Sent, not confirmed",
};

class CopyNotPrinted extends Error {}

/**
 * Prints the copies of one ticket, one after the other, and resolves with the number that
 * printed. A copy that fails is reported and the next one is still tried.
 */
export async function printKitchenTicket(
  order: KitchenTicketOrder,
  printer: PrinterRecord,
  header?: string,
  isDeletion?: boolean,
): Promise<number> {
  if (printer.isEnabled !== true) return 0;
  const copies = kitchenCopies(printer.copies);
  const override = header ? { businessName: header } : undefined;
  let printed = 0;
  for (let copy = 0; copy < copies; copy++) {
    if (copy > 0) await pause(KITCHEN_COPY_GAP_MS);
    const t = currentT();
    try {
      const result = await handleSmartPrint(
        order,
        "kitchen",
        undefined,
        override,
        isDeletion,
        printer.name,
        printer,
      );
      if (!result.ok) {
        const reason = result.reason ?? "transport-failed";
        throw new CopyNotPrinted(t(`print.reason.${reason}`, REASON_TEXTS[reason] ?? reason));
      }
      printed += 1;
    } catch (error) {
      console.error("Renderer Failure on Kitchen Ticket:", error);
      toastError(
        t("kds.routing.print_error_title", "Kitchen Print Error"),
        t("kds.routing.print_error", "Failed to render ticket for {{name}}: {{message}}", {
          name: printer.name,
          message: messageOf(error, t("kds.routing.unknown_error", "Unknown error")),
        }),
      );
    }
  }
  return printed;
}

export interface RouteOptions {
  /** The automatic tickets at checkout: only printers with `autoPrintOnOrder` take part. */
  autoFire?: boolean;
  isDeletion?: boolean;
}

function groupByPrinterKey(
  lines: readonly RoutedLine[],
  categories: readonly RoutingCategory[],
  stations: readonly KitchenStation[],
): Map<string, RoutedLine[]> {
  const groups = new Map<string, RoutedLine[]>();
  for (const line of lines) {
    const key = printerKeyOf(resolveItemRouting(line, categories, stations));
    const group = groups.get(key);
    if (group) group.push(line);
    else groups.set(key, [line]);
  }
  return groups;
}

/** What became of one printer's group of lines. */
export interface KitchenGroupOutcome {
  key: string;
  lines: RoutedLine[];
  /** The printer the group went to, when one was found. */
  printerName?: string;
  /** Copies the printer acknowledged. */
  printed: number;
  /** Why nothing printed: kept out by routing, no such printer, printer disabled, or failed. */
  problem?: "none" | "auto_fire_off" | "no_printer" | "disabled" | "not_printed";
}

/**
 * One ticket per kitchen printer for the order's lines, the printers side by side, and what
 * became of each group (in the order of the groups). A printing failure is reported, never thrown.
 */
export async function printKitchenGroups(
  order: KitchenTicketOrder,
  printers: readonly PrinterRecord[],
  options: RouteOptions = {},
): Promise<KitchenGroupOutcome[]> {
  const { categories } = useCatalogueStore.getState();
  const { kitchenStations } = usePrintersStore.getState();
  const lines = (Array.isArray(order.items) ? order.items : []) as RoutedLine[];
  const groups = groupByPrinterKey(lines, categories ?? [], kitchenStations ?? []);
  if (!printers || printers.length === 0) {
    console.warn("[KitchenRouting] No printers provided to routing function.");
    return [...groups].map(([key, items]) => ({
      key,
      lines: items,
      printed: 0,
      problem: key === NO_PRINTER ? "none" : "no_printer",
    }));
  }
  const defaultPrinter = printers.find((p) => p.isEnabled === true);

  // The groups go to their printers side by side: each printer's sends are already queued in
  // order, and one station's render or send never waits behind another's.
  const outcomeOf = async (key: string, items: RoutedLine[]): Promise<KitchenGroupOutcome> => {
    if (key === NO_PRINTER) {
      console.info(`[KitchenRouting] Skipping physical print for ${items.length} items (none).`);
      return { key, lines: items, printed: 0, problem: "none" };
    }
    const printer =
      key === DEFAULT_PRINTER
        ? defaultPrinter
        : (printers.find((p) => p.id === key) ?? printers.find((p) => p.name === key));
    if (options.autoFire && printer && printer.autoPrintOnOrder !== true) {
      console.info(
        `[KitchenRouting] Skipping auto-fire for ${printer.name} (autoPrintOnOrder disabled)`,
      );
      return {
        key,
        lines: items,
        printerName: printer.name,
        printed: 0,
        problem: "auto_fire_off",
      };
    }
    const t = currentT();
    if (!printer) {
      toastError(
        t("kds.routing.no_printer_title", "Kitchen Printing Issue"),
        t(
          "kds.routing.no_printer",
          "Could not find a printer for {{count}} items (Assignment: {{key}}).",
          { count: items.length, key },
        ),
      );
      return { key, lines: items, printed: 0, problem: "no_printer" };
    }
    if (printer.isEnabled !== true) {
      toastError(
        t("kds.routing.offline_title", "Station Offline"),
        t("kds.routing.offline", "Skipped {{count}} items: {{name}} is disabled.", {
          count: items.length,
          name: printer.name,
        }),
      );
      return {
        key,
        lines: items,
        printerName: printer.name,
        printed: 0,
        problem: "disabled",
      };
    }
    const header = printer === defaultPrinter ? undefined : `Station: ${printer.name}`;
    const printed = await printKitchenTicket(
      { ...order, items },
      printer,
      header,
      options.isDeletion,
    );
    return {
      key,
      lines: items,
      printerName: printer.name,
      printed,
      ...(printed > 0 ? {} : { problem: "not_printed" as const }),
    };
  };
  return Promise.all([...groups].map(([key, items]) => outcomeOf(key, items)));
}

/**
 * One ticket per kitchen printer for the order's lines, the printers side by side. Resolves with
 * the number of copies that printed; a printing failure is reported, never thrown.
 */
export async function routeOrderToKitchenPrinters(
  order: KitchenTicketOrder,
  printers: readonly PrinterRecord[],
  options: RouteOptions = {},
): Promise<number> {
  const outcomes = await printKitchenGroups(order, printers, options);
  return outcomes.reduce((sum, o) => sum + o.printed, 0);
}

/** Whether anything can receive a kitchen send: an enabled kitchen printer or an active station. */
export function kitchenIsSetUp(
  printers: readonly Pick<PrinterRecord, "isEnabled">[] | null | undefined,
  stations: readonly Pick<KitchenStation, "active">[] | null | undefined,
): boolean {
  return (
    (printers ?? []).some((p) => p.isEnabled === true) || (stations ?? []).some((s) => s.active)
  );
}

/** Where a routed line's ticket actually goes: its station's name and the printer that prints. */
export interface KitchenDestination {
  kind: "never" | "nowhere" | "station" | "printer";
  station?: string;
  printer?: string;
}

export function kitchenDestination(
  result: RoutingResult,
  printers: readonly PrinterRecord[],
  stations: readonly KitchenStation[],
): KitchenDestination {
  if (staysOutOfKitchen(result)) return { kind: "never" };
  const key = printerKeyOf(result);
  const printer =
    key === DEFAULT_PRINTER
      ? printers.find((p) => p.isEnabled === true)
      : (printers.find((p) => p.id === key) ?? printers.find((p) => p.name === key));
  const station = result.stationId ? stations.find((s) => s.id === result.stationId) : undefined;
  if (station) return { kind: "station", station: station.name, printer: printer?.name };
  if (printer) return { kind: "printer", printer: printer.name };
  return { kind: "nowhere" };
}
