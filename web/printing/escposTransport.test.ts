import { afterEach, describe, expect, it, vi } from "vitest";
import { useSettingsStore } from "../settings/useSettingsStore";
import {
  bytesToBase64,
  enqueueForPrinter,
  lineCharsForWidth,
  pendingPrinterKeys,
  printerKeyForTarget,
  escposProfileOf,
  resolveEscposProfile,
  resolveEscposTarget,
  resolveKitchenEscposTarget,
  resolveReceiptEscposTarget,
  resolveReportEscposTarget,
  REPRINT_BANNER,
  retriesFrom,
  sendEscPos,
  sendKitchenEscPos,
  timeoutMsFrom,
  type EscposSettings,
  type EscposTarget,
  type InvokeFn,
} from "./escposTransport";
import { bridgeBytes } from "./testing/bridgeBytes";
import { decodeEscPos, textLines } from "./testing/escposDecoder";

describe("lineCharsForWidth", () => {
  it.each([
    [300, 32],
    [384, 32],
    [512, 42],
    [576, 48],
    [1000, 48],
    [NaN, 32],
  ])("%d dots give %d characters", (width, chars) => {
    expect(lineCharsForWidth(width)).toBe(chars);
  });
});

describe("printerKeyForTarget", () => {
  it.each([
    [{ kind: "tcp", host: "10.0.0.9", port: 9101, widthPx: 576, copies: 1 }, "10.0.0.9:9101"],
    [{ kind: "tcp", host: "10.0.0.9", widthPx: 576, copies: 1 }, "10.0.0.9:9100"],
    [{ kind: "spooler", printerName: "EPSON", widthPx: 576, copies: 1 }, "EPSON"],
    [{ kind: "spooler", printerName: "", widthPx: 576, copies: 1 }, "default"],
  ] as [EscposTarget, string][])("%j", (target, key) => {
    expect(printerKeyForTarget(target)).toBe(key);
  });
});

describe("resolveEscposProfile", () => {
  it("lays the stored fields of the key over the default profile", () => {
    const settings: EscposSettings = {
      escposPrinterProfiles: { "10.0.0.9:9100": { cutMode: "full", supportsRaster: false } },
    };
    expect(escposProfileOf(settings, "10.0.0.9:9100")).toEqual({
      feedLines: 3,
      cutMode: "full",
      codepage: "cp858",
      supportsReverse: true,
      supportsRaster: false,
      supportsBarcode: true,
    });
    expect(escposProfileOf(settings, "other").cutMode).toBe("partial");
  });

  it("reads the device settings as they stand at the call", () => {
    useSettingsStore.setState({
      escposPrinterProfiles: { EPSON: { feedLines: 5 } },
    } as never);
    expect(resolveEscposProfile("EPSON").feedLines).toBe(5);
    useSettingsStore.setState({ escposPrinterProfiles: {} } as never);
    expect(resolveEscposProfile("EPSON").feedLines).toBe(3);
  });
});

const receiptPaper = (printerType: string): EscposSettings["printConfigs"] => ({
  receipt: { printerType },
});

describe("receipt and report targets", () => {
  it.each<[string, EscposSettings, string | undefined, EscposTarget | null]>([
    [
      "58mm paper ignores a 576 width",
      { printerWidthPx: 576, printerName: "POS", printConfigs: receiptPaper("58mm") },
      undefined,
      { kind: "spooler", printerName: "POS", widthPx: 384, copies: 1 },
    ],
    [
      "80mm paper with the mobile 384 width",
      { printerWidthPx: 384, printerName: "POS", printConfigs: receiptPaper("80mm") },
      undefined,
      { kind: "spooler", printerName: "POS", widthPx: 576, copies: 1 },
    ],
    [
      "512 dots are kept",
      { printerWidthPx: 512, printerName: "POS" },
      undefined,
      { kind: "spooler", printerName: "POS", widthPx: 512, copies: 1 },
    ],
    [
      "A4 paper has no target",
      { printerName: "POS", printConfigs: receiptPaper("A4") },
      undefined,
      null,
    ],
    ["switched off", { escposReceiptsEnabled: false, printerName: "POS" }, "Other", null],
    [
      "the caller's printer name wins",
      { escposPrinterType: "network", networkPrinterHost: "10.0.0.5", printerName: "POS" },
      "Bar",
      { kind: "spooler", printerName: "Bar", widthPx: 576, copies: 1 },
    ],
    [
      "network printer with port 0",
      { escposPrinterType: "network", networkPrinterHost: "10.0.0.5", networkPrinterPort: 0 },
      undefined,
      { kind: "tcp", host: "10.0.0.5", port: 9100, widthPx: 576, copies: 1 },
    ],
    [
      "network type with an empty host falls to the device printer",
      { escposPrinterType: "network", networkPrinterHost: "", printerName: "POS" },
      undefined,
      { kind: "spooler", printerName: "POS", widthPx: 576, copies: 1 },
    ],
    [
      "a host without the network type is not used",
      { escposPrinterType: "bluetooth", networkPrinterHost: "10.0.0.5" },
      undefined,
      null,
    ],
    ["nothing configured", {}, undefined, null],
  ])("receipt: %s", (_name, settings, printerName, expected) => {
    expect(resolveReceiptEscposTarget(settings, printerName)).toEqual(expected);
  });

  it("report: the caller's paper type first, then the receipt's", () => {
    const settings: EscposSettings = { printerName: "POS", printConfigs: receiptPaper("58mm") };
    expect(resolveReportEscposTarget(settings, "80mm")?.widthPx).toBe(576);
    expect(resolveReportEscposTarget(settings)?.widthPx).toBe(384);
    expect(resolveReportEscposTarget(settings, "A4")).toBeNull();
    expect(resolveReportEscposTarget({ printerName: "POS" })?.widthPx).toBe(576);
  });
});

describe("default target", () => {
  it.each<[string, EscposSettings, EscposTarget | null]>([
    [
      "copies clamp to 10 and 384 counts as unset",
      { printerCopies: 25, printerWidthPx: 384, printerName: "POS" },
      { kind: "spooler", printerName: "POS", widthPx: 576, copies: 10 },
    ],
    [
      "a network host wins whatever the printer type",
      { escposPrinterType: "bluetooth", networkPrinterHost: "10.0.0.5", printerName: "POS" },
      { kind: "tcp", host: "10.0.0.5", port: 9100, widthPx: 576, copies: 1 },
    ],
    [
      "the receipt switch is not consulted",
      { escposReceiptsEnabled: false, printerName: "POS", printerWidthPx: 512, printerCopies: 0 },
      { kind: "spooler", printerName: "POS", widthPx: 512, copies: 1 },
    ],
    ["nothing configured", { printerWidthPx: 576 }, null],
  ])("%s", (_name, settings, expected) => {
    expect(resolveEscposTarget(settings)).toEqual(expected);
  });
});

describe("kitchen target", () => {
  const tcp = (host: string, port = 9100, widthPx = 576): EscposTarget => ({
    kind: "tcp",
    host,
    port,
    widthPx,
    copies: 1,
  });
  const spooler = (printerName: string, widthPx = 576): EscposTarget => ({
    kind: "spooler",
    printerName,
    widthPx,
    copies: 1,
  });
  it.each<[string, EscposSettings, Parameters<typeof resolveKitchenEscposTarget>[1], unknown]>([
    ["no record", {}, null, null],
    ["disabled record", {}, { connection: "usb", name: "K", isEnabled: false }, null],
    ["switched off", { escposReceiptsEnabled: false }, { connection: "usb", name: "K" }, null],
    ["star protocol", {}, { connection: "usb", name: "K", protocol: "star" }, null],
    ["zpl protocol", {}, { connection: "usb", name: "K", protocol: "zpl" }, null],
    ["A4 paper", {}, { connection: "usb", name: "K", paperWidth: "A4" }, null],
    ["bluetooth", {}, { connection: "bluetooth", name: "K", ipAddress: "10.0.0.7" }, null],
    ["network without address", {}, { connection: "network", name: "K" }, null],
    ["usb without name", {}, { connection: "usb", ipAddress: "10.0.0.7" }, null],
    [
      "network",
      {},
      { connection: "network", ipAddress: "10.0.0.7", port: 9101 },
      tcp("10.0.0.7", 9101),
    ],
    ["58mm usb", {}, { connection: "usb", name: "K", paperWidth: "58mm" }, spooler("K", 384)],
    ["no connection, both", {}, { name: "K", ipAddress: "10.0.0.7" }, spooler("K")],
    ["no connection, address only", {}, { ipAddress: "10.0.0.7" }, tcp("10.0.0.7")],
  ])("%s", (_name, settings, record, expected) => {
    expect(resolveKitchenEscposTarget(settings, record)).toEqual(expected);
  });
});

describe("clamps", () => {
  it.each([
    [100, 500],
    [0, 3000],
    [undefined, 3000],
    ["abc", 3000],
    ["4000", 4000],
    [10000, 10000],
  ])("time-out setting %j gives %d ms", (setting, ms) => {
    expect(timeoutMsFrom(setting)).toBe(ms);
  });

  it.each([
    [undefined, undefined, 1],
    [undefined, 9, 5],
    [0, 3, 0],
    [-2, undefined, 0],
    [2.7, undefined, 2],
  ])("caller retries %j over setting %j give %d", (caller, setting, retries) => {
    expect(retriesFrom(caller, setting)).toBe(retries);
  });
});

interface Call {
  command: string;
  args: Record<string, unknown>;
}

// A fake bridge: each call takes the next outcome from the script (true = accepted, a text = that
// error); the calls are recorded in order.
function fakeInvoke(script: Array<true | string>) {
  const calls: Call[] = [];
  const invoke: InvokeFn = async (command, args) => {
    calls.push({ command, args });
    const outcome = script.length ? script.shift()! : true;
    if (outcome !== true) throw outcome;
    return null;
  };
  return { calls, invoke };
}

// The bytes cross the bridge as Base64 text, written here by Node's own encoder.
const base64 = (bytes: number[]) => Buffer.from(bytes).toString("base64");
const sentBytes = (call: { args: Record<string, unknown> }) =>
  Array.from(bridgeBytes(call.args.data));

const noSleep = vi.fn(async () => {});
const printer: EscposTarget = {
  kind: "tcp",
  host: "127.0.0.1",
  port: 9100,
  widthPx: 576,
  copies: 1,
};

afterEach(() => noSleep.mockClear());

describe("sendEscPos", () => {
  it("goes through the page bridge by default", async () => {
    await expect(sendEscPos([1], printer, { retries: 0 })).rejects.toBe(
      "send_escpos_tcp is only available in the Quenzo desktop application",
    );
    const host = { invoke: vi.fn(async () => null) };
    vi.stubGlobal("window", { __QUENZO__: host });
    try {
      await sendEscPos([1, 2], { kind: "spooler", printerName: "POS", widthPx: 576, copies: 1 });
    } finally {
      vi.unstubAllGlobals();
    }
    expect(host.invoke).toHaveBeenCalledWith("send_escpos_raw_printer", {
      printerName: "POS",
      data: base64([1, 2]),
    });
  });

  it("passes the bytes, port and time-out to the TCP command", async () => {
    const { calls, invoke } = fakeInvoke([]);
    const target: EscposTarget = { kind: "tcp", host: "10.0.0.5", widthPx: 576, copies: 1 };
    await sendEscPos(new Uint8Array([0x1b, 0x40, 0xff]), target, {
      invoke,
      settings: { escposTimeoutMs: 100 },
    });
    expect(calls).toEqual([
      {
        command: "send_escpos_tcp",
        args: { host: "10.0.0.5", port: 9100, data: base64([0x1b, 0x40, 0xff]), timeoutMs: 500 },
      },
    ]);
  });

  it("sends spooler jobs by printer name without a time-out", async () => {
    const { calls, invoke } = fakeInvoke([]);
    const target: EscposTarget = {
      kind: "spooler",
      printerName: "POS-80",
      widthPx: 576,
      copies: 2,
    };
    await sendEscPos([1, 2], target, { invoke });
    expect(calls).toEqual([
      { command: "send_escpos_raw_printer", args: { printerName: "POS-80", data: base64([1, 2]) } },
      { command: "send_escpos_raw_printer", args: { printerName: "POS-80", data: base64([1, 2]) } },
    ]);
  });

  it.each([
    [1, 2],
    [9, 6],
    [0, 1],
  ])("retries setting %d gives %d attempts 300 ms apart", async (retries, attempts) => {
    const { calls, invoke } = fakeInvoke(Array(10).fill("TCP connect to 127.0.0.1:9100 failed: x"));
    await expect(
      sendEscPos([1], printer, { invoke, sleep: noSleep, settings: { escposRetries: retries } }),
    ).rejects.toBe("TCP connect to 127.0.0.1:9100 failed: x");
    expect(calls).toHaveLength(attempts);
    expect(noSleep.mock.calls).toEqual(Array(attempts - 1).fill([300]));
  });

  it("retries a copy and goes on with the next copies", async () => {
    const { calls, invoke } = fakeInvoke([true, "busy", true, true]);
    await sendEscPos([7], { ...printer, copies: 3 }, { invoke, sleep: noSleep });
    expect(calls).toHaveLength(4);
  });

  it("stops at a copy whose attempts all failed and rejects with the last error", async () => {
    const { calls, invoke } = fakeInvoke([true, "first", "second"]);
    const job = sendEscPos([7], { ...printer, copies: 3 }, { invoke, sleep: noSleep, retries: 1 });
    await expect(job).rejects.toBe("second");
    expect(calls).toHaveLength(3);
  });

  it("resends a half-sent job whole under the reprint banner, and logs it", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const dropped = "TCP write to 127.0.0.1:9100 failed: Broken pipe (after 2 of 4 bytes)";
    const { calls, invoke } = fakeInvoke([dropped, true]);
    const ticket = [0x1b, 0x40, 0x41, 0x0a];
    await sendEscPos(ticket, printer, { invoke, sleep: noSleep, retries: 1 });
    const sent = calls.map(sentBytes);
    expect(sent[0]).toEqual(ticket);
    expect(sent[1]).toEqual([...REPRINT_BANNER, ...ticket]);
    expect(textLines(decodeEscPos(sent[1]))[0]).toMatchObject({
      text: "? REPRINT ?", // the decoder reads only the glyphs tickets use; 0xC4 is the line
      bold: true,
      align: 1,
    });
    expect(sent[1].slice(11, 22)).toEqual([
      0xc4,
      ...Array.from(" REPRINT ", (c) => c.charCodeAt(0)),
      0xc4,
    ]);
    expect(warn.mock.calls.flat().join(" ")).toMatch(/dropped after 2 of 4 bytes; resending/);
    warn.mockRestore();
  });

  it.each([
    ["a connection that never opened", "TCP connect to 127.0.0.1:9100 failed: refused"],
    ["a write that sent nothing", "TCP write to 127.0.0.1:9100 failed: x (after 0 of 4 bytes)"],
  ])("resends plainly after %s", async (_case, failure) => {
    const { calls, invoke } = fakeInvoke([failure, true]);
    await sendEscPos([1, 2, 3, 4], printer, { invoke, sleep: noSleep, retries: 1 });
    expect(calls.map(sentBytes)).toEqual([
      [1, 2, 3, 4],
      [1, 2, 3, 4],
    ]);
  });

  it("prints at most 10 copies", async () => {
    const { calls, invoke } = fakeInvoke([]);
    await sendEscPos([7], { ...printer, copies: 25 }, { invoke });
    expect(calls).toHaveLength(10);
  });

  it("runs one printer's jobs in call order; a failure does not block the next", async () => {
    const events: string[] = [];
    const release: Array<() => void> = [];
    const invoke: InvokeFn = (_command, args) => {
      const id = String(sentBytes({ args })[0]);
      events.push(`start ${id}`);
      return new Promise((resolve, reject) => {
        release.push(() => {
          events.push(`end ${id}`);
          if (id === "2") reject("printer jammed");
          else resolve(null);
        });
      });
    };
    const opts = { invoke, sleep: noSleep, retries: 0 };
    const jobs = [1, 2, 3].map((id) => sendEscPos([id], printer, opts));
    const other = sendEscPos([9], { ...printer, host: "127.0.0.2" }, opts);
    const outcomes = Promise.allSettled(jobs);

    await vi.waitFor(() => expect(events).toEqual(["start 1", "start 9"]));
    while (release.length) {
      release.shift()!();
      await new Promise((r) => setTimeout(r, 0));
    }
    await other;
    expect((await outcomes).map((o) => o.status)).toEqual(["fulfilled", "rejected", "fulfilled"]);
    expect(events.filter((e) => !e.endsWith(" 9"))).toEqual([
      "start 1",
      "end 1",
      "start 2",
      "end 2",
      "start 3",
      "end 3",
    ]);
    expect(pendingPrinterKeys()).toEqual([]);
  });

  it("keeps the queue usable after a job that threw synchronously", async () => {
    const failing = enqueueForPrinter("k", () => {
      throw new Error("boom");
    });
    await expect(failing).rejects.toThrow("boom");
    await expect(enqueueForPrinter("k", async () => 5)).resolves.toBe(5);
  });
});

describe("bytesToBase64", () => {
  it.each([0, 1, 2, 3, 0x8000, 0x8001, 100_000])("encodes %d bytes as Node does", (length) => {
    const bytes = Uint8Array.from({ length }, (_, i) => (i * 37 + (i >> 8)) & 0xff);
    expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  });
});

describe("sendKitchenEscPos", () => {
  const record = { name: "Kitchen-1", connection: "network", ipAddress: "127.0.0.1" };

  it("falls back to the Windows queue at once with the exact warning", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { calls, invoke } = fakeInvoke(["TCP connect to 127.0.0.1:9100 failed: refused"]);
    await sendKitchenEscPos([5], { ...printer, widthPx: 384 }, record, {
      invoke,
      sleep: noSleep,
      settings: { escposRetries: 3 },
    });
    expect(calls.map((c) => c.command)).toEqual(["send_escpos_tcp", "send_escpos_raw_printer"]);
    expect(calls[1].args).toEqual({ printerName: "Kitchen-1", data: base64([5]) });
    expect(warn).toHaveBeenCalledWith(
      '[Printer] Kitchen TCP 127.0.0.1:9100 unreachable — falling back to Windows queue "Kitchen-1". ' +
        "Fix the printer's IP (or clear it) in Settings → Kitchen.",
    );
    warn.mockRestore();
  });

  it("gives the spooler send the normal retries and rejects when it fails too", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { calls, invoke } = fakeInvoke(["tcp down", "spool 1", "spool 2", "spool 3"]);
    const job = sendKitchenEscPos([5], printer, record, {
      invoke,
      sleep: noSleep,
      settings: { escposRetries: 2 },
    });
    await expect(job).rejects.toBe("spool 3");
    expect(calls.map((c) => c.command)).toEqual([
      "send_escpos_tcp",
      "send_escpos_raw_printer",
      "send_escpos_raw_printer",
      "send_escpos_raw_printer",
    ]);
    warn.mockRestore();
  });

  it("retries normally without a printer name", async () => {
    const { calls, invoke } = fakeInvoke(["down", "down"]);
    await expect(
      sendKitchenEscPos(
        [5],
        printer,
        { connection: "network", ipAddress: "127.0.0.1" },
        {
          invoke,
          sleep: noSleep,
        },
      ),
    ).rejects.toBe("down");
    expect(calls.map((c) => c.command)).toEqual(["send_escpos_tcp", "send_escpos_tcp"]);
  });
});
