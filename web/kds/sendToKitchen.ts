// The one way lines go to the kitchen: a card for the kitchen display and a ticket on each
// station's printer at the same time, and an answer saying which lines the kitchen received.
// A line counts as sent only for what a card was written for or a printer acknowledged; every
// caller marks exactly those and the staff are told about the rest.
import { unsentTicketLines, type CartLine } from "../pos/orders/cartLines";
import type { KitchenStation } from "../printing/kitchenStationsApi";
import { genPbRecordId } from "../shell/genPbRecordId";
import { getTranslator, useLanguageStore, type Translate } from "../i18n/translation";
import { pmark, pmeasure } from "../shell/perf";
import { toast, toastError } from "../shell/providers/toast";
import { keepCardForLater } from "./cardOutbox";
import {
  kitchenIsSetUp,
  printKitchenGroups,
  resolveItemRouting,
  staysOutOfKitchen,
  type KitchenGroupOutcome,
} from "./kitchenRouting";
import { useKitchenDispatchStore, type DispatchOrderInfo } from "./useKitchenDispatchStore";
import { usePrintersStore } from "../printing/usePrintersStore";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";

export type KitchenDeltaLine = CartLine & {
  stationId?: string;
  stationLabel?: string;
  _routedPrinterId?: string;
};

/** The order as a card and a ticket name it. */
export type KitchenSendOrder = DispatchOrderInfo & {
  pagerNumber?: string;
  livreurId?: string;
  livreurName?: string;
};

export interface KitchenSendResult {
  /** Each line the kitchen received, its quantity the units it received. */
  received: KitchenDeltaLine[];
  /** Lines that were meant for the kitchen and did not reach it: still pending. */
  missed: KitchenDeltaLine[];
  /** Lines their product or category keeps out of the kitchen. */
  keptOut: CartLine[];
  /** Refused: no kitchen printer and no kitchen display is set up. */
  noKitchen: boolean;
}

/** Each line with its station, and the lines kept out of the kitchen by choice. */
export function routeForKitchen(
  lines: readonly CartLine[],
  categories: Parameters<typeof resolveItemRouting>[1],
  stations: readonly KitchenStation[],
): { routable: KitchenDeltaLine[]; keptOut: CartLine[] } {
  const routable: KitchenDeltaLine[] = [];
  const keptOut: CartLine[] = [];
  for (const line of lines) {
    const route = resolveItemRouting(line, categories, stations);
    if (staysOutOfKitchen(route)) keptOut.push(line);
    else
      routable.push({
        ...line,
        stationId: route.stationId,
        stationLabel: route.stationLabel,
        _routedPrinterId: route.printerId,
      });
  }
  return { routable, keptOut };
}

/**
 * The unsent part of each pending line, routed; which of them a kitchen will receive; and the
 * lines kept out of the kitchen by their product's or category's choice.
 */
export function kitchenDelta(
  lines: readonly CartLine[],
  categories: Parameters<typeof resolveItemRouting>[1],
  stations: readonly KitchenStation[],
): { routable: KitchenDeltaLine[]; keptOut: CartLine[] } {
  return routeForKitchen(unsentTicketLines(lines), categories, stations);
}

/** Why a group of lines did not print, in the user's language. */
function printProblem(outcome: KitchenGroupOutcome, t: Translate): string {
  const printer = outcome.printerName ?? outcome.key;
  if (outcome.problem === "disabled")
    return t("kds.send.reason_disabled", "{{printer}} is disabled", { printer });
  if (outcome.problem === "no_printer" || outcome.problem === "none")
    return t("kds.send.reason_no_printer", "no printer found");
  return t("kds.send.reason_printer", "{{printer}} did not print", { printer });
}

/**
 * Which of the lines sent the kitchen received, and why the others did not: all of them when
 * the card was written; else those a printer acknowledged.
 */
export function receivedLines(
  routable: readonly KitchenDeltaLine[],
  cardWritten: boolean,
  outcomes: readonly KitchenGroupOutcome[],
  t: Translate,
): { received: KitchenDeltaLine[]; missed: KitchenDeltaLine[]; reasons: string[] } {
  if (cardWritten) return { received: [...routable], missed: [], reasons: [] };
  const printed = new Set<unknown>();
  const reasons = new Set<string>([
    t("kds.send.reason_display", "the kitchen display could not be reached"),
  ]);
  for (const outcome of outcomes) {
    if (outcome.printed > 0) outcome.lines.forEach((l) => printed.add(l));
    else reasons.add(printProblem(outcome, t));
  }
  const received = routable.filter((l) => printed.has(l));
  const missed = routable.filter((l) => !printed.has(l));
  return { received, missed, reasons: missed.length > 0 ? [...reasons] : [] };
}

/** "2 × Soup, Bread": the lines as the staff read them in a message. */
export const namesOf = (lines: readonly CartLine[]) =>
  lines.map((l) => (l.quantity > 1 ? `${l.quantity} × ${l.name}` : l.name)).join(", ");

async function printTickets(
  id: string,
  lines: KitchenDeltaLine[],
  order: KitchenSendOrder,
  t: Translate,
): Promise<KitchenGroupOutcome[]> {
  const printers = usePrintersStore.getState().kitchenPrinters ?? [];
  if (!printers.some((p) => p.isEnabled)) {
    toastError(
      t("printer_offline", "Printer Offline"),
      t("printer_offline_msg", "No enabled kitchen printers found. Please check your settings."),
    );
    return [];
  }
  pmark("kitchen:print:start");
  try {
    return await printKitchenGroups(
      {
        id,
        orderNumber: order.orderNumber || "0000",
        items: lines,
        customerName: order.customerName || "Walk-in Customer",
        tableName: order.tableName ?? "",
        waiterName: order.waiterName ?? "",
        orderType: order.orderType,
        subtotal: 0,
        discount: 0,
        total: 0,
        tip: 0,
        amountPaid: 0,
        paymentMethod: "cash",
        status: "pending",
        livreurId: order.livreurId,
        livreurName: order.livreurName,
        timestamp: new Date(),
        note: order.note ?? "",
        pagerNumber: order.pagerNumber,
        sourceType: order.source || "POS",
      },
      printers,
    );
  } catch (error) {
    console.error("[Kitchen] Kitchen print failed:", error);
    toastError(
      t("print_failed", "Print Failed"),
      t("print_failed_msg", "An error occurred while generating the kitchen ticket."),
    );
    return [];
  } finally {
    pmeasure("kitchen:print", "kitchen:print:start");
  }
}

/**
 * Sends the units of the lines the kitchen has not had yet and answers what it received.
 * The card is written with an id made here while the tickets print; when only a printer took
 * the lines, the card waits to be written once the data server answers again.
 */
export async function sendToKitchen(
  lines: readonly CartLine[],
  order: KitchenSendOrder,
): Promise<KitchenSendResult> {
  const t = getTranslator(useLanguageStore.getState().language);
  const { kitchenPrinters, kitchenStations } = usePrintersStore.getState();
  const { routable, keptOut } = kitchenDelta(
    lines,
    useCatalogueStore.getState().categories,
    kitchenStations ?? [],
  );
  const nothing = { received: [], missed: [], keptOut, noKitchen: false };
  if (routable.length === 0) return nothing;
  if (!kitchenIsSetUp(kitchenPrinters, kitchenStations)) {
    toastError(
      t("kds.send.no_kitchen_title", "Not sent"),
      t(
        "kds.send.no_kitchen",
        "No kitchen printer or kitchen display is set up. Add one in Settings, Kitchen.",
      ),
    );
    return { ...nothing, missed: routable, noKitchen: true };
  }
  const id = genPbRecordId();
  pmark("kitchen:dispatch:start");
  const dispatch = useKitchenDispatchStore
    .getState()
    .createDispatch(routable, order, id)
    .finally(() => pmeasure("kitchen:dispatch", "kitchen:dispatch:start"));
  const outcomes = await printTickets(id, routable, order, t);
  const card = await dispatch;
  const { received, missed, reasons } = receivedLines(routable, card !== null, outcomes, t);
  if (missed.length > 0)
    toastError(
      t("kds.send.not_received_title", "Not sent to the kitchen"),
      t(
        "kds.send.not_received",
        "{{lines}} did not reach the kitchen ({{reasons}}). They are still pending.",
        { lines: namesOf(missed), reasons: reasons.join("; ") },
      ),
    );
  else if (card === null) {
    // The kitchen has the lines on paper: only the display waits.
    toast({
      title: t(
        "kds.send.printed_later_title",
        "Printed; the display gets it when the connection is back",
      ),
      description: t("kds.send.printed_lines", "{{lines}}: printed in the kitchen.", {
        lines: namesOf(received),
      }),
    });
  }
  // Printed but not on the display: the card is written once the data server answers.
  if (card === null && received.length > 0) keepCardForLater(id, received, order);
  return { received, missed, keptOut, noKitchen: false };
}
