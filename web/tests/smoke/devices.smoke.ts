// The real program's device commands called from its page: ESC/POS bytes to a network printer
// and to a print-server queue, and the printer listing, against a print server of the test's own.
import { spawn } from "node:child_process";
import { rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { printerListener } from "./printerListener";
import { startPrivateCupsd } from "./privateCupsd";
import { startDisplay, startQuenzo, waitFor, type RunningApp } from "./quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";
// ESC @, "Quenzo", LF, a partial cut, and every byte value once: nothing may be altered on the way.
const receipt = [0x1b, 0x40, ...Buffer.from("Quenzo\n"), 0x1d, 0x56, 0x01];
const allBytes = Array.from({ length: 256 }, (_, i) => i);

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

  it("prints an HTML document and a PDF file to a queue", async () => {
    const html = await invoke("plugin:printer|print_html", {
      options: {
        id: "smoke-html",
        html: "<html><body><h1>Quenzo</h1><p>Table 4</p></body></html>",
        printer: "Kitchen_Raw",
        print_settings: "",
      },
    });
    expect(html).not.toHaveProperty("error");
    await waitFor("the HTML job", () => printer.jobs.length === 3 || undefined, 60_000);
    const pdf = printer.jobs[2];
    expect(pdf.subarray(0, 5).toString()).toBe("%PDF-");

    const file = join(tmpdir(), `quenzo-smoke-${process.pid}.pdf`);
    writeFileSync(file, pdf);
    const printed = await invoke("plugin:printer|print_pdf", {
      id: "smoke-pdf",
      path: file,
      printer: "Kitchen_Raw",
      print_settings: "",
    });
    rmSync(file, { force: true });
    expect(printed).toEqual({ ok: "" });
    await waitFor("the PDF job", () => printer.jobs.length === 4 || undefined, 60_000);
    expect(printer.jobs[3].equals(pdf)).toBe(true);
  }, 120_000);

  it("drives a pseudo-terminal as the customer display", async () => {
    // A pty whose far end reports every byte it receives as hex, one chunk a line.
    const pty = spawn(
      "/usr/bin/python3",
      [
        "-c",
        "import os,pty,sys\nm,s=pty.openpty()\nprint(os.ttyname(s),flush=True)\n" +
          "while True:\n d=os.read(m,4096)\n print(d.hex(),flush=True)",
      ],
      { stdio: ["ignore", "pipe", "inherit"] },
    );
    let output = "";
    pty.stdout!.on("data", (c: Buffer) => (output += c.toString()));
    try {
      const device = await waitFor(
        "the pty",
        () => output.split("\n")[0]?.startsWith("/dev/") && output.split("\n")[0],
      );
      const open = await invoke("open_customer_display", {
        portName: device,
        baudRate: 9600,
        parity: "none",
        dataBits: 8,
        stopBits: 1,
      });
      expect(open).toEqual({ ok: null });
      // Two lines of 20 characters with a line feed between: raw mode keeps 0x0A as it is.
      const frame = [0x0c, ...Buffer.from("TOTAL       12.50 EU"), 0x0a, ...Buffer.from("Merci!")];
      expect(await invoke("write_customer_display", { data: frame })).toEqual({ ok: null });
      await waitFor("the frame", () => {
        const hex = output.split("\n").slice(1).join("");
        return hex.length >= frame.length * 2 || undefined;
      });
      expect(output.split("\n").slice(1).join("")).toBe(Buffer.from(frame).toString("hex"));
      expect(await invoke("close_customer_display", {})).toEqual({ ok: null });
      expect(await invoke("write_customer_display", { data: [0x41] })).toEqual({
        error: "Serial port is not open",
      });
    } finally {
      pty.kill();
    }
  });

  it("refuses an unknown queue with a clear text", async () => {
    const answer = (await invoke("send_escpos_raw_printer", {
      printerName: "No_Such_Printer",
      data: receipt,
    })) as { error: string };
    expect(answer.error).toContain("No_Such_Printer");
  });
});
