import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { KitchenStation } from "../printing/kitchenStationsApi";
import type { PrinterRecord } from "../printing/printersApi";
import type { PrintResult } from "../printing/printResult";
import { useLanguageStore } from "../i18n/translation";
import {
  printKitchenTicket,
  printerKeyOf,
  resolveEffectiveKitchenPrinterId,
  resolveItemRouting,
  routeOrderToKitchenPrinters,
  type RoutedLine,
  type RoutingCategory,
} from "./kitchenRouting";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";
import { usePrintersStore } from "../printing/usePrintersStore";

const { smartPrint, toastError } = vi.hoisted(() => ({
  smartPrint: vi.fn<(...args: unknown[]) => Promise<PrintResult>>(),
  toastError: vi.fn(),
}));
vi.mock("../printing/smartPrint", () => ({ handleSmartPrint: smartPrint }));
vi.mock("../shell/providers/toast", async (original) => ({
  ...(await original<typeof import("../shell/providers/toast")>()),
  toastError,
}));

const station = (id: string, fields: Partial<KitchenStation> = {}): KitchenStation => ({
  id,
  name: `${id} name`,
  code: id.toUpperCase(),
  active: true,
  isDefault: false,
  displayOrder: 0,
  ...fields,
});

const printer = (id: string, fields: Partial<PrinterRecord> = {}): PrinterRecord => ({
  id,
  name: `Printer ${id}`,
  type: "kitchen",
  isEnabled: true,
  autoPrintOnOrder: true,
  copies: 1,
  ...fields,
});

const stations = [
  station("grill", { printerId: "p1" }),
  station("bar", { printerId: "p2" }),
  station("cold", { active: false, printerId: "p3" }),
  station("pastry"),
];
const categories: RoutingCategory[] = [
  { id: "c-grill", stationId: "grill" },
  { id: "c-p2", printerId: "p2" },
  { id: "c-none", printerId: "none" },
  { id: "c-plain" },
  { id: "c-cold", stationId: "cold", printerId: "p4" },
];

afterEach(() => {
  vi.useRealTimers();
  vi.clearAllMocks();
});
beforeEach(() => {
  vi.spyOn(console, "info").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  useLanguageStore.setState({ language: "en" });
  smartPrint.mockResolvedValue({ ok: true, path: "escpos" });
});

describe("routing one line", () => {
  const withDefault = [...stations, station("main", { isDefault: true, printerId: "p9" })];
  it.each<[string, RoutedLine, KitchenStation[], ReturnType<typeof resolveItemRouting>]>([
    [
      "1: the line's active station",
      { kitchenStationId: "bar", kitchenPrinterId: "p1", categoryId: "c-grill" },
      stations,
      { stationId: "bar", stationLabel: "BAR", printerId: "p2" },
    ],
    [
      "2: the category's station before the line's printer",
      { kitchenPrinterId: "p2", categoryId: "c-grill" },
      stations,
      { stationId: "grill", stationLabel: "GRILL", printerId: "p1" },
    ],
    [
      "3: the line's printer, with the first active station linked to it",
      { kitchenPrinterId: "p1", categoryId: "c-plain" },
      stations,
      { stationId: "grill", stationLabel: "GRILL", printerId: "p1" },
    ],
    [
      "3: a printer no active station uses",
      { kitchenPrinterId: "p3" },
      stations,
      { printerId: "p3" },
    ],
    [
      "4: the category's printer over the product's none",
      { kitchenPrinterId: "none", categoryId: "c-p2" },
      stations,
      { stationId: "bar", stationLabel: "BAR", printerId: "p2" },
    ],
    [
      "5: none stops the default station",
      { kitchenPrinterId: "default", categoryId: "c-none" },
      withDefault,
      { printerId: "none" },
    ],
    [
      "5: the product's none in a category with a station still goes to that station",
      { kitchenPrinterId: "none", categoryId: "c-grill" },
      withDefault,
      { stationId: "grill", stationLabel: "GRILL", printerId: "p1" },
    ],
    [
      "6: the default station",
      { kitchenPrinterId: "default", categoryId: "c-plain" },
      withDefault,
      { stationId: "main", stationLabel: "MAIN", printerId: "p9" },
    ],
    [
      "7: nothing applies, the line's own value stays",
      { kitchenPrinterId: "default", categoryId: "c-plain" },
      stations,
      { printerId: "default" },
    ],
    [
      "7: a line nobody routed goes to the default printer",
      { categoryId: "c-plain" },
      stations,
      { printerId: "default" },
    ],
    [
      "a product stored as none before it could say otherwise follows its category",
      { kitchenPrinterId: "none", categoryId: "c-plain" },
      withDefault,
      { stationId: "main", stationLabel: "MAIN", printerId: "p9" },
    ],
    [
      "the product's never keeps it off its category's station and the default station",
      { kitchenPrinterId: "never", categoryId: "c-grill" },
      withDefault,
      { printerId: "none" },
    ],
    [
      "a station named by the product still wins over never",
      { kitchenStationId: "bar", kitchenPrinterId: "never" },
      stations,
      { stationId: "bar", stationLabel: "BAR", printerId: "p2" },
    ],
    [
      "an inactive station named by the line is passed over",
      { kitchenStationId: "cold", kitchenPrinterId: "p2" },
      stations,
      { stationId: "bar", stationLabel: "BAR", printerId: "p2" },
    ],
    [
      "an inactive category station falls to the category's printer",
      { categoryId: "c-cold" },
      stations,
      { printerId: "p4" },
    ],
    [
      "a station without a printer shows on the display and prints nowhere",
      { kitchenStationId: "pastry" },
      stations,
      { stationId: "pastry", stationLabel: "PASTRY" },
    ],
    [
      "a station without a code is labelled by its name",
      { kitchenStationId: "x" },
      [station("x", { code: "", name: "Wok" })],
      { stationId: "x", stationLabel: "Wok" },
    ],
  ])("%s", (_case, line, list, expected) => {
    expect(resolveItemRouting(line, categories, list)).toEqual(expected);
  });

  it("treats absent categories and stations as none", () => {
    expect(resolveItemRouting({ kitchenPrinterId: "p1", categoryId: "c-p2" })).toEqual({
      printerId: "p1",
    });
    expect(resolveEffectiveKitchenPrinterId({ categoryId: "c-p2" }, null, null)).toBe("default");
  });

  it.each([
    [{}, "none"],
    [{ printerId: "" }, "none"],
    [{ printerId: "default" }, "default"],
    [{ printerId: "p1" }, "p1"],
  ])("groups %j under %s", (result, key) => {
    expect(printerKeyOf(result)).toBe(key);
  });
});

const calls = () =>
  smartPrint.mock.calls.map(([order, type, cashier, override, deletion, name, record]) => ({
    items: ((order as { items: { n: string }[] }).items ?? []).map((i) => i.n),
    type,
    cashier,
    override,
    deletion,
    name,
    record: (record as PrinterRecord).id,
  }));
const toasts = () => toastError.mock.calls.map(([title, description]) => [title, description]);

describe("routing an order to the kitchen printers", () => {
  beforeEach(() => {
    useCatalogueStore.setState({ categories: categories as never });
    usePrintersStore.setState({
      kitchenStations: [...stations, station("main", { isDefault: true, printerId: "p2" })],
    });
  });

  const order = (items: RoutedLine[]) => ({ id: "o1", orderNumber: "A12", items });

  it("prints one ticket per printer, groups in order of first occurrence, and counts copies", async () => {
    const printers = [
      printer("p0", { isEnabled: false }),
      printer("p1"),
      printer("p2", { copies: 2 }),
    ];
    const printed = await routeOrderToKitchenPrinters(
      order([
        { n: "bar 1", kitchenStationId: "bar" },
        { n: "grill", categoryId: "c-grill" },
        { n: "bar 2", kitchenPrinterId: "p2" },
        { n: "skipped", kitchenPrinterId: "never" },
      ]),
      printers,
      { isDeletion: true },
    );
    expect(printed).toBe(3);
    const p2Copy = {
      items: ["bar 1", "bar 2"],
      type: "kitchen",
      cashier: undefined,
      override: { businessName: "Station: Printer p2" },
      deletion: true,
      name: "Printer p2",
      record: "p2",
    };
    // The printers print side by side: p1's ticket goes out during the pause between p2's copies.
    expect(calls()).toEqual([
      p2Copy,
      {
        items: ["grill"],
        type: "kitchen",
        cashier: undefined,
        override: undefined,
        deletion: true,
        name: "Printer p1",
        record: "p1",
      },
      p2Copy,
    ]);
    expect(toasts()).toEqual([]);
  });

  it("starts every printer's ticket without waiting for another printer to finish", async () => {
    let releaseFirst = () => {};
    smartPrint.mockImplementationOnce(
      () => new Promise((resolve) => (releaseFirst = () => resolve({ ok: true, path: "escpos" }))),
    );
    const routed = routeOrderToKitchenPrinters(
      order([
        { n: "bar", kitchenPrinterId: "p2" },
        { n: "grill", kitchenPrinterId: "p1" },
      ]),
      [printer("p1"), printer("p2")],
    );
    await vi.waitFor(() => expect(calls().map((c) => c.record)).toEqual(["p2", "p1"]));
    releaseFirst();
    expect(await routed).toBe(2);
  });

  it("sends default lines to the first enabled printer passed, without a header", async () => {
    usePrintersStore.setState({ kitchenStations: stations });
    await routeOrderToKitchenPrinters(order([{ n: "soup", kitchenPrinterId: "default" }]), [
      printer("p0", { isEnabled: false }),
      printer("p5"),
      printer("p1"),
    ]);
    expect(calls()).toMatchObject([{ items: ["soup"], record: "p5", override: undefined }]);
  });

  it("sends a default line to the default station's printer, with a header when that is not the first", async () => {
    await routeOrderToKitchenPrinters(order([{ n: "soup", kitchenPrinterId: "default" }]), [
      printer("p1"),
      printer("p2"),
    ]);
    expect(calls()).toMatchObject([
      { record: "p2", override: { businessName: "Station: Printer p2" } },
    ]);
  });

  it("finds a printer by name when no id matches", async () => {
    await routeOrderToKitchenPrinters(order([{ n: "tea", kitchenPrinterId: "Bar Epson" }]), [
      printer("p1"),
      printer("p7", { name: "Bar Epson" }),
    ]);
    expect(calls()).toMatchObject([{ items: ["tea"], record: "p7" }]);
  });

  it("reports a missing or disabled printer per group and goes on", async () => {
    const printed = await routeOrderToKitchenPrinters(
      order([
        { n: "a", kitchenPrinterId: "ghost" },
        { n: "b", kitchenPrinterId: "ghost" },
        { n: "c", kitchenPrinterId: "p3" },
        { n: "d", kitchenPrinterId: "p1" },
      ]),
      [printer("p1"), printer("p3", { isEnabled: false })],
    );
    expect(printed).toBe(1);
    expect(toasts()).toEqual([
      ["Kitchen Printing Issue", "Could not find a printer for 2 items (Assignment: ghost)."],
      ["Station Offline", "Skipped 1 items: Printer p3 is disabled."],
    ]);
    expect(calls()).toMatchObject([{ items: ["d"], record: "p1" }]);
  });

  it("auto-fire skips printers that do not take part, silently, but still reports a missing one", async () => {
    const printed = await routeOrderToKitchenPrinters(
      order([
        { n: "a", kitchenPrinterId: "p1" },
        { n: "b", kitchenPrinterId: "p3" },
        { n: "c", kitchenPrinterId: "ghost" },
      ]),
      [printer("p1", { autoPrintOnOrder: false }), printer("p3")],
      { autoFire: true },
    );
    expect(printed).toBe(1);
    expect(calls()).toMatchObject([{ items: ["b"], record: "p3" }]);
    expect(toasts()).toEqual([
      ["Kitchen Printing Issue", "Could not find a printer for 1 items (Assignment: ghost)."],
    ]);
  });

  it.each([
    [
      "every line kept out of the kitchen",
      order([{ n: "a", kitchenPrinterId: "never" }]),
      [printer("p1")],
    ],
    ["lines that are not a list", { id: "o1", items: "broken" }, [printer("p1")]],
    ["no printers", order([{ n: "a", kitchenPrinterId: "p1" }]), []],
  ])("prints nothing and shows nothing for %s", async (_case, ticket, printers) => {
    expect(await routeOrderToKitchenPrinters(ticket, printers)).toBe(0);
    expect(smartPrint).not.toHaveBeenCalled();
    expect(toasts()).toEqual([]);
  });

  it("shows the toasts in the interface language", async () => {
    useLanguageStore.setState({ language: "fr" });
    await routeOrderToKitchenPrinters(order([{ n: "a", kitchenPrinterId: "ghost" }]), [
      printer("p1"),
    ]);
    expect(toasts()[0][0]).not.toBe("Kitchen Printing Issue");
  });
});

describe("printing one kitchen ticket", () => {
  const ticket = { id: "o1", orderNumber: "TEST", items: [{ n: "TEST ITEM" }] };

  it.each([
    [0, 1],
    [undefined, 1],
    [-3, 1],
    [3, 3],
    [25, 10],
  ])("copies %s print %i tickets", async (copies, expected) => {
    vi.useFakeTimers();
    const running = printKitchenTicket(ticket, printer("p1", { copies }));
    await vi.runAllTimersAsync();
    expect(await running).toBe(expected);
    expect(smartPrint).toHaveBeenCalledTimes(expected);
  });

  it("waits 150 ms before every copy but the first", async () => {
    vi.useFakeTimers();
    const running = printKitchenTicket(ticket, printer("p1", { copies: 3 }), "TEST PRINT");
    await vi.advanceTimersByTimeAsync(0);
    expect(smartPrint).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(149);
    expect(smartPrint).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(smartPrint).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(150);
    expect(await running).toBe(3);
    expect(calls()[0].override).toEqual({ businessName: "TEST PRINT" });
  });

  it("counts a copy that failed or was not confirmed as not printed, reports it and goes on", async () => {
    smartPrint
      .mockRejectedValueOnce(new Error("PDF renderer crashed"))
      .mockResolvedValueOnce({ ok: false, path: "iframe", reason: "unconfirmed" })
      .mockRejectedValueOnce({})
      .mockResolvedValueOnce({ ok: true, path: "native-pdf" });
    vi.useFakeTimers();
    const running = printKitchenTicket(ticket, printer("p1", { copies: 4 }));
    await vi.runAllTimersAsync();
    expect(await running).toBe(1);
    expect(toasts()).toEqual([
      ["Kitchen Print Error", "Failed to render ticket for Printer p1: PDF renderer crashed"],
      ["Kitchen Print Error", "Failed to render ticket for Printer p1: Sent, not confirmed"],
      ["Kitchen Print Error", "Failed to render ticket for Printer p1: Unknown error"],
    ]);
    expect(console.error).toHaveBeenCalledWith(
      "Renderer Failure on Kitchen Ticket:",
      expect.anything(),
    );
  });

  it("prints nothing and says nothing for a printer that is not enabled", async () => {
    expect(await printKitchenTicket(ticket, printer("p1", { isEnabled: undefined }))).toBe(0);
    expect(smartPrint).not.toHaveBeenCalled();
    expect(toasts()).toEqual([]);
  });
});
