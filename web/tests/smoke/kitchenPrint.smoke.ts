// One order through the real program's kitchen routing and print pipeline: ESC/POS to a
// network printer and to a print-server queue, the fall-back from a dead address to the queue
// of the printer's name, a standard PDF ticket reaching the queue, and a PDF whose queue is gone
// reaching the queue the person picks (never a print of the till's page).
import { PDFDocument } from "pdf-lib";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { decodeEscPos, printedTexts, textLines } from "../../printing/testing/escposDecoder";
import { printerListener } from "./deviceStandIns";
import { startPrivateCupsd } from "./privateCupsd";
import { freePort, startDisplay, startQuenzo, waitFor, type RunningApp } from "./quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";

const QUEUE = "Kitchen_Raw";

describe("kitchen tickets from the real program", () => {
  let stopDisplay = () => {};
  let stopCupsd = async () => {};
  let app: RunningApp;
  let network: Awaited<ReturnType<typeof printerListener>>;
  let queued: Awaited<ReturnType<typeof printerListener>>;
  let closedPort = 0;

  const evaluate = <T>(expression: string) => app.cdp.evaluate<T>(expression);

  beforeAll(async () => {
    network = await printerListener();
    queued = await printerListener();
    closedPort = await freePort();
    const cupsd = await startPrivateCupsd();
    stopCupsd = cupsd.stop;
    cupsd.addRawQueue(QUEUE, queued.port);
    const display = await startDisplay();
    stopDisplay = display.stop;
    app = await startQuenzo(binary, display.display, {
      // The one printer question of the run, answered with the queue.
      env: { CUPS_SERVER: cupsd.socket, QUENZO_TEST_DIALOG_ANSWERS: JSON.stringify([QUEUE]) },
    });
    await waitFor("the bridge", () => evaluate<boolean>("!!window.__QUENZO__"));
    // The host clears page storage once, at start; the flag set now holds for the reload.
    await evaluate(`localStorage.setItem("quenzo_test_hooks", "1"); location.reload()`);
    await waitFor("the print hooks", () => evaluate<boolean>("!!window.__quenzoPrinting"));
    // The bridge is frozen; the page's warnings are what can be watched.
    await evaluate(`(() => {
      window.__warnings = [];
      const warn = console.warn.bind(console);
      console.warn = (...parts) => { window.__warnings.push(parts.map(String).join(" ")); warn(...parts); };
      window.__quenzoPrinting.useCatalogueStore.setState({ categories: [] });
      window.__quenzoPrinting.usePrintersStore.setState({ kitchenStations: [] });
      window.__quenzoPrinting.useSettingsStore.setState({
        escposRetries: 0,
        restaurantInfo: { name: "Tarvellin", address: "", phone: "", email: "", logoUrl: "" },
      });
    })()`);
  }, 180_000);

  afterAll(async () => {
    await app?.stop();
    stopDisplay();
    await stopCupsd();
    network?.server.close();
    queued?.server.close();
  });

  const route = (order: unknown, printers: unknown) =>
    evaluate<number>(
      `window.__quenzoPrinting.routeOrderToKitchenPrinters(${JSON.stringify(order)}, ${JSON.stringify(printers)})`,
    );

  it("prints one order on a network printer and on a printer named after the queue", async () => {
    const printed = await route(
      {
        id: "smoke0000000001",
        orderNumber: "261215#0001",
        orderType: "dine-in",
        tableName: "T4",
        items: [
          {
            name: "Grilled fish",
            quantity: 2,
            basePrice: 9,
            totalPrice: 18,
            kitchenPrinterId: "pnet",
          },
          {
            name: "Lemonade",
            quantity: 1,
            basePrice: 3,
            totalPrice: 3,
            kitchenPrinterId: "pqueue",
          },
        ],
      },
      [
        {
          id: "pnet",
          name: "Grill",
          connection: "network",
          ipAddress: "127.0.0.1",
          port: network.port,
          isEnabled: true,
          copies: 1,
        },
        { id: "pqueue", name: QUEUE, connection: "usb", isEnabled: true, copies: 1 },
      ],
    );
    expect(printed).toBe(2);
    await waitFor("the network ticket", () => network.jobs.length === 1 || undefined);
    await waitFor("the queued ticket", () => queued.jobs.length === 1 || undefined, 20_000);
    const grill = decodeEscPos(network.jobs[0]);
    const bar = decodeEscPos(queued.jobs[0]);
    for (const ticket of [grill, bar]) {
      expect(ticket.init).toBe(true);
      expect(ticket.items.at(-1)).toMatchObject({ kind: "cut" });
    }
    expect(printedTexts(grill).join("\n")).toContain("Grilled fish");
    expect(printedTexts(grill).join("\n")).not.toContain("Lemonade");
    expect(printedTexts(grill).join("\n")).not.toContain("Station:");
    expect(printedTexts(bar).join("\n")).toContain("Lemonade");
    // The first enabled printer is the default one; the other carries its station line.
    expect(textLines(bar)).toContainEqual(
      expect.objectContaining({
        text: expect.stringContaining(`Station: ${QUEUE}`),
        bold: true,
        align: 1,
      }),
    );
  }, 60_000);

  it("falls back from a closed port to the queue of the printer's name, with the warning", async () => {
    const printed = await route(
      {
        id: "smoke0000000002",
        orderNumber: "261215#0002",
        items: [
          { name: "Soup", quantity: 1, basePrice: 4, totalPrice: 4, kitchenPrinterId: "default" },
        ],
      },
      [
        {
          id: "pdead",
          name: QUEUE,
          connection: "network",
          ipAddress: "127.0.0.1",
          port: closedPort,
          isEnabled: true,
        },
      ],
    );
    expect(printed).toBe(1);
    await waitFor("the fallen-back ticket", () => queued.jobs.length === 2 || undefined, 20_000);
    expect(await evaluate<string[]>("window.__warnings")).toContain(
      `[Printer] Kitchen TCP 127.0.0.1:${closedPort} unreachable — falling back to Windows queue "${QUEUE}". ` +
        "Fix the printer's IP (or clear it) in Settings → Kitchen.",
    );
    const soup = decodeEscPos(queued.jobs[1]);
    expect(printedTexts(soup).join("\n")).toContain("Soup");
    expect(soup.items.at(-1)).toMatchObject({ kind: "cut" });
  }, 60_000);

  it("prints a kitchen ticket without a printer record as a PDF on the queue", async () => {
    const result = await evaluate(
      `window.__quenzoPrinting.handleSmartPrint(${JSON.stringify({
        id: "smoke0000000003",
        orderNumber: "261215#0003",
        items: [{ name: "Salad", quantity: 1, basePrice: 5, totalPrice: 5 }],
      })}, "kitchen", undefined, undefined, false, "${QUEUE}", undefined, true)`,
    );
    expect(result).toEqual({ ok: true, path: "native-pdf" });
    await waitFor("the PDF ticket", () => queued.jobs.length === 3 || undefined, 60_000);
    expect(queued.jobs[2].subarray(0, 5).toString()).toBe("%PDF-");
  }, 90_000);

  it("prints the ticket's PDF on the queue picked when its own queue does not exist", async () => {
    const result = await evaluate(
      `window.__quenzoPrinting.handleSmartPrint(${JSON.stringify({
        id: "smoke0000000004",
        orderNumber: "261215#0004",
        items: [{ name: "Tea", quantity: 1, basePrice: 2, totalPrice: 2 }],
      })}, "kitchen", undefined, undefined, false, "Gone_Queue", undefined, true)`,
    );
    expect(result).toEqual({ ok: true, path: "native-pdf" });
    await waitFor("the PDF ticket", () => queued.jobs.length === 4 || undefined, 60_000);
    const ticket = queued.jobs[3];
    expect(ticket.subarray(0, 5).toString()).toBe("%PDF-");
    // The kitchen ticket's narrow paper, not a page of the till's window.
    const width = (await PDFDocument.load(ticket)).getPage(0).getWidth();
    expect(width).toBeLessThan(300);
  }, 90_000);
});
