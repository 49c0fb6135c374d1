// @vitest-environment jsdom
import { PDFDocument } from "pdf-lib";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useLanguageStore } from "../i18n/translation";
import { useToastStore } from "../shell/providers/toast";
import { useUserStore } from "../shell/access/userStore";
import { normalizePrintConfigs } from "./printConfig";
import type { PrintableOrder } from "./printedOrder";
import { handleSmartPrint } from "./smartPrint";
import { bridgeBytes } from "./testing/bridgeBytes";

// A desktop host of the test's own: ESC/POS sends, the temporary folder and PDF printing.
const host = vi.hoisted(() => {
  const state = {
    inHost: true,
    tcpDown: false,
    spoolerDown: false,
    pdfDown: false,
    sent: [] as { command: string; target: string; data: number[] }[],
    files: new Map<string, Uint8Array>(),
    pdfs: [] as { printer: string; bytes: Uint8Array }[],
  };
  const invoke = async (command: string, args: Record<string, unknown> = {}) => {
    switch (command) {
      case "send_escpos_tcp":
        if (state.tcpDown) throw "Connection refused (os error 111)";
        state.sent.push({
          command,
          target: `${args.host}:${args.port}`,
          data: Array.from(bridgeBytes(args.data)),
        });
        return null;
      case "send_escpos_raw_printer":
        if (state.spoolerDown) throw `Printer "${args.printerName}" not found`;
        state.sent.push({
          command,
          target: String(args.printerName),
          data: Array.from(bridgeBytes(args.data)),
        });
        return null;
      case "plugin:path|resolve_directory":
        return "/tmp";
      case "plugin:path|join":
        return (args.paths as string[]).join("/");
      case "plugin:fs|write_file":
        state.files.set(String(args.path), Uint8Array.from(args.data as number[]));
        return null;
      case "plugin:printer|print_pdf_or_choose":
        if (state.pdfDown) throw "Print failed: The printer or class does not exist.";
        state.pdfs.push({
          printer: String(args.printer),
          bytes: state.files.get(String(args.path)) ?? new Uint8Array(),
        });
        return String(args.printer);
      default:
        throw `Command ${command} not found`;
    }
  };
  (window as unknown as { __QUENZO__: unknown }).__QUENZO__ = {
    invoke,
    listen: async () => async () => {},
    unlisten: async () => {},
  };
  return state;
});

vi.mock("../shell/bridge", async (original) => {
  const bridge = await original<typeof import("../shell/bridge")>();
  return {
    ...bridge,
    get isDesktopHost() {
      return host.inHost;
    },
  };
});

// jsdom has no canvas: the capture answers a fixed picture and the threshold keeps it.
const WHITE_PIXEL =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8/5+hHgAHggJ/PchI7wAAAABJRU5ErkJggg==";
const capture = vi.hoisted(() => ({ toPng: vi.fn() }));
vi.mock("html-to-image", () => ({ toPng: capture.toPng }));
vi.mock("./ticketPicture", async (original) => ({
  ...(await original<typeof import("./ticketPicture")>()),
  thresholdPng: async (png: string) => png,
}));

// The tickets' own layouts have their tests; here each is a plain element of the right id.
const tickets = vi.hoisted(() => ({ rendered: [] as { name: string; props: unknown }[] }));
vi.mock("./ThermalTicket", async () => ({ ThermalTicket: await ticketStandIn("ThermalTicket") }));
vi.mock("./ArabicReceiptTicket", async () => ({
  ArabicReceiptTicket: await ticketStandIn("ArabicReceiptTicket"),
}));
vi.mock("./ArabicKitchenTicket", async () => ({
  ArabicKitchenTicket: await ticketStandIn("ArabicKitchenTicket"),
}));
async function ticketStandIn(name: string) {
  const { createElement } = await import("react");
  return (props: Record<string, unknown>) => {
    tickets.rendered.push({ name, props });
    return createElement("div", { id: "arabic-thermal-ticket" }, name);
  };
}

const order = (fields: Partial<PrintableOrder> = {}): PrintableOrder => ({
  id: "o1",
  orderNumber: "261215#0042",
  orderType: "dine-in",
  items: [{ name: "Burger", quantity: 2, basePrice: 5, totalPrice: 10 }],
  subtotal: 10,
  total: 10,
  waiterName: "Ana",
  ...fields,
});

const kitchenPrinter = {
  id: "p1",
  name: "Kitchen_Raw",
  connection: "network",
  ipAddress: "127.0.0.1",
  port: 9100,
  paperWidth: "80mm",
  isEnabled: true,
};

const pageSize = async (bytes: Uint8Array) => {
  const page = (await PDFDocument.load(bytes)).getPage(0);
  return { width: Math.round(page.getWidth()), height: Math.round(page.getHeight()) };
};
const latin1 = (data: number[]) => Buffer.from(data).toString("latin1");
const toasts = () => useToastStore.getState().toasts.map((t) => t.title);
const shownToasts: unknown[] = [];
let stopWatching = () => {};

beforeEach(() => {
  Object.assign(host, { inHost: true, tcpDown: false, spoolerDown: false, pdfDown: false });
  host.sent.length = 0;
  host.pdfs.length = 0;
  host.files.clear();
  tickets.rendered.length = 0;
  shownToasts.length = 0;
  useToastStore.setState({ toasts: [] });
  stopWatching = useToastStore.subscribe((s) => shownToasts.push(...s.toasts.map((t) => t.title)));
  useLanguageStore.setState({ language: "en" });
  useSettingsStore.setState({
    restaurantInfo: { name: "Tarvellin", address: "", phone: "", email: "", logoUrl: "" },
    currencySymbol: "DA",
    escposReceiptsEnabled: true,
    escposPrinterType: "network",
    networkPrinterHost: "127.0.0.1",
    networkPrinterPort: 9100,
    printerName: "Receipts",
    escposPrinterProfiles: {},
    escposRetries: 0,
    printConfigs: normalizePrintConfigs(),
  } as never);
  capture.toPng.mockResolvedValue(WHITE_PIXEL);
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  URL.createObjectURL = vi.fn(() => "blob:ticket");
  URL.revokeObjectURL = vi.fn();
});
afterEach(() => {
  stopWatching();
  vi.restoreAllMocks();
  document.body.innerHTML = "";
});

describe("the print pipeline", () => {
  it("sends a receipt to a printer that is up as ESC/POS", async () => {
    expect(await handleSmartPrint(order(), "receipt", "Sam")).toEqual({ ok: true, path: "escpos" });
    expect(host.sent).toHaveLength(1);
    expect(host.sent[0].target).toBe("127.0.0.1:9100");
    expect(latin1(host.sent[0].data)).toContain("Burger");
    expect(host.pdfs).toEqual([]);
  });

  it("prints the name of the member who took the order, never the record id", async () => {
    useUserStore.setState({ users: [{ id: "dv4emb9s0dnob2p", name: "Nadia" }] } as never);
    const taken = order({ waiterName: "", createdBy: "dv4emb9s0dnob2p" });
    await handleSmartPrint(taken, "receipt");
    expect(latin1(host.sent[0].data)).toContain("User: Nadia");
    useUserStore.setState({ users: [], currentUser: { name: "Omar" } } as never);
    await handleSmartPrint(taken, "receipt");
    expect(latin1(host.sent[1].data)).toContain("User: Omar");
    expect(host.sent.map((s) => latin1(s.data)).join()).not.toContain("dv4emb9s0dnob2p");
  });

  it("prints an Arabic receipt as an 80 mm image PDF when the printer cannot draw pictures", async () => {
    useSettingsStore.setState({
      escposPrinterProfiles: { "127.0.0.1:9100": { supportsRaster: false } },
    } as never);
    const result = await handleSmartPrint(
      order({ items: [{ name: "شاورما", quantity: 1, basePrice: 4, totalPrice: 4 }] }),
      "receipt",
    );
    expect(result).toEqual({ ok: true, path: "native-pdf" });
    expect(host.sent).toEqual([]);
    expect(console.warn).toHaveBeenCalledWith(
      "[Printer] Native ESC/POS failed — falling back to the PDF pipeline:",
      new Error("escpos profile: raster unsupported, Arabic content present"),
    );
    const [options] = capture.toPng.mock.calls[0].slice(1);
    expect(options).toMatchObject({ pixelRatio: 2, backgroundColor: "#ffffff", cacheBust: true });
    expect(options.fontEmbedCSS).toContain("@font-face");
    expect(host.pdfs).toHaveLength(1);
    expect(host.pdfs[0].printer).toBe("Receipts");
    expect((await pageSize(host.pdfs[0].bytes)).width).toBe(226);
    expect(tickets.rendered.at(-1)).toMatchObject({
      name: "ArabicReceiptTicket",
      props: { width: 470 },
    });
    expect(document.body.children).toHaveLength(0);
  });

  it.each([
    ["58mm", 164],
    ["A4", 595],
  ])("draws an image ticket on %s paper %i points wide", async (printerType, width) => {
    host.inHost = true;
    useSettingsStore.setState({
      printConfigs: normalizePrintConfigs({ kitchen: { printerType } }),
    } as never);
    await handleSmartPrint(
      order({ note: "بدون بصل" }),
      "kitchen",
      undefined,
      undefined,
      false,
      "Kitchen_Raw",
    );
    expect((await pageSize(host.pdfs[0].bytes)).width).toBe(width);
  });

  it("removes the off-screen ticket and prints a standard PDF when the capture fails", async () => {
    capture.toPng.mockRejectedValue(new Error("tainted canvas"));
    const result = await handleSmartPrint(order({ note: "بدون بصل" }), "invoice");
    expect(result).toEqual({ ok: true, path: "native-pdf" });
    expect(console.error).toHaveBeenCalledWith(
      "[Printer] Arabic raster fallback failed, using standard generator:",
      new Error("tainted canvas"),
    );
    expect(document.body.children).toHaveLength(0);
    expect(await pageSize(host.pdfs[0].bytes)).toEqual({ width: 595, height: 842 });
  });

  it("prints an invoice as an A4 PDF, never as ESC/POS", async () => {
    expect(await handleSmartPrint(order(), "invoice")).toEqual({ ok: true, path: "native-pdf" });
    expect(host.sent).toEqual([]);
    expect(await pageSize(host.pdfs[0].bytes)).toEqual({ width: 595, height: 842 });
  });

  it("marks a reprint DUPLICATE (2) in English under a French interface, and not a first copy", async () => {
    useLanguageStore.setState({ language: "fr" });
    await handleSmartPrint(order(), "receipt", "", undefined, false, undefined, null, false, {
      duplicateOrdinal: 2,
    });
    await handleSmartPrint(order(), "receipt", "", undefined, false, undefined, null, false, {
      duplicateOrdinal: 1,
    });
    expect(latin1(host.sent[0].data)).toContain("DUPLICATE (2)");
    expect(latin1(host.sent[1].data)).not.toContain("DUPLICATE");
    expect(latin1(host.sent[0].data)).not.toContain("DUPLICATA");
  });

  it("opens the PDF in its own tab outside the desktop host, unconfirmed", async () => {
    host.inHost = false;
    const opened = vi.fn(() => ({}));
    window.open = opened as never;
    expect(await handleSmartPrint(order(), "receipt")).toEqual({
      ok: false,
      path: "iframe",
      reason: "unconfirmed",
    });
    expect(host.sent).toEqual([]);
    expect(opened).toHaveBeenCalledWith("blob:ticket", "_blank");
    expect(document.querySelector("iframe")).toBeNull();
  });

  it("goes on to a PDF with the warning when the receipt printer is off", async () => {
    host.tcpDown = true;
    expect(await handleSmartPrint(order(), "receipt")).toEqual({ ok: true, path: "native-pdf" });
    expect(console.warn).toHaveBeenCalledWith(
      "[Printer] Native ESC/POS failed — falling back to the PDF pipeline:",
      "Connection refused (os error 111)",
    );
    expect(host.pdfs.map((p) => p.printer)).toEqual(["Receipts"]);
  });

  it("tries a dead kitchen address once, then the printer's queue, then a kitchen PDF", async () => {
    host.tcpDown = true;
    host.spoolerDown = true;
    const result = await handleSmartPrint(
      order(),
      "kitchen",
      undefined,
      { businessName: "Station: Kitchen_Raw" },
      false,
      "Kitchen_Raw",
      kitchenPrinter,
    );
    expect(result).toEqual({ ok: true, path: "native-pdf" });
    expect(console.warn).toHaveBeenCalledWith(
      expect.stringContaining('falling back to Windows queue "Kitchen_Raw"'),
    );
    expect(host.pdfs.map((p) => p.printer)).toEqual(["Kitchen_Raw"]);
    expect(new TextDecoder().decode(host.pdfs[0].bytes.subarray(0, 5))).toBe("%PDF-");
  });

  it("prints a kitchen ticket without a printer record as a PDF on the given queue", async () => {
    await handleSmartPrint(order(), "kitchen", undefined, undefined, false, "Pass");
    expect(host.sent).toEqual([]);
    expect(host.pdfs.map((p) => p.printer)).toEqual(["Pass"]);
  });

  it("shows no toast on any path when silent, failures included", async () => {
    host.pdfDown = true;
    host.tcpDown = true;
    const silent = (o: PrintableOrder, type: string) =>
      handleSmartPrint(o, type, undefined, undefined, false, undefined, null, true);
    const refused = { ok: false, path: "native-pdf", reason: "transport-failed" };
    expect(await silent(order(), "receipt")).toEqual(refused);
    expect(await silent(order({ note: "بدون بصل" }), "receipt")).toEqual(refused);
    host.inHost = false;
    window.open = vi.fn(() => ({})) as never;
    await silent(order(), "invoice");
    expect(shownToasts).toEqual([]);

    await handleSmartPrint(order(), "invoice");
    expect(toasts()).toEqual(["Printing Document"]);
  });
});
