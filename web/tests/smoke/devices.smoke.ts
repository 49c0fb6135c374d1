// The real program's device commands called from its page: ESC/POS bytes to a network printer
// and to a print-server queue, and the printer listing, against a print server of the test's own.
import { createServer, type Server } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startPrivateCupsd } from "./privateCupsd";
import { startDisplay, startQuenzo, waitFor, type RunningApp } from "./quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";
// ESC @, "Quenzo", LF, a partial cut, and every byte value once: nothing may be altered on the way.
const receipt = [0x1b, 0x40, ...Buffer.from("Quenzo\n"), 0x1d, 0x56, 0x01];
const allBytes = Array.from({ length: 256 }, (_, i) => i);

/** A printer stand-in on loopback that keeps what each connection sent. */
function printerListener(): Promise<{ server: Server; port: number; jobs: Buffer[] }> {
  return new Promise((resolve) => {
    const jobs: Buffer[] = [];
    const server = createServer((socket) => {
      const chunks: Buffer[] = [];
      socket.on("data", (c: Buffer) => chunks.push(c));
      socket.on("end", () => jobs.push(Buffer.concat(chunks)));
    });
    server.listen(0, "127.0.0.1", () =>
      resolve({ server, port: (server.address() as { port: number }).port, jobs }),
    );
  });
}

describe("Quenzo's device commands", () => {
  let stopDisplay = () => {};
  let stopCupsd = async () => {};
  let app: RunningApp;
  let printer: Awaited<ReturnType<typeof printerListener>>;

  beforeAll(async () => {
    printer = await printerListener();
    const cupsd = await startPrivateCupsd();
    stopCupsd = cupsd.stop;
    cupsd.addRawQueue("Kitchen_Raw", printer.port);
    const display = await startDisplay();
    stopDisplay = display.stop;
    app = await startQuenzo(binary, display.display, { env: { CUPS_SERVER: cupsd.socket } });
    await waitFor("the bridge", () => app.cdp.evaluate<boolean>("!!window.__QUENZO__"));
  }, 120_000);

  afterAll(async () => {
    await app?.stop();
    stopDisplay();
    await stopCupsd();
    printer?.server.close();
  });

  const invoke = (command: string, args: unknown) =>
    app.cdp.evaluate(
      `window.__QUENZO__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})` +
        `.then((v) => ({ ok: v ?? null }), (e) => ({ error: String(e) }))`,
    );

  it("sends ESC/POS bytes unchanged to a network printer", async () => {
    const data = [...receipt, ...allBytes];
    expect(
      await invoke("send_escpos_tcp", {
        host: "127.0.0.1",
        port: printer.port,
        data,
        timeoutMs: 3000,
      }),
    ).toEqual({ ok: null });
    await waitFor("the job", () => printer.jobs.length === 1 || undefined);
    expect([...printer.jobs[0]]).toEqual(data);
  });

  it("lists the print server's queues and prints raw bytes to one", async () => {
    const listing = (await invoke("plugin:printer|get_printers", {})) as { ok: string };
    expect(listing.ok).toContain("Kitchen_Raw");
    expect(
      await invoke("send_escpos_raw_printer", { printerName: "Kitchen_Raw", data: receipt }),
    ).toEqual({ ok: null });
    await waitFor("the queued job", () => printer.jobs.length === 2 || undefined, 20_000);
    expect([...printer.jobs[1]]).toEqual(receipt);
  });

  it("refuses an unknown queue with a clear text", async () => {
    const answer = (await invoke("send_escpos_raw_printer", {
      printerName: "No_Such_Printer",
      data: receipt,
    })) as { error: string };
    expect(answer.error).toContain("No_Such_Printer");
  });
});
