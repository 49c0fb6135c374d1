import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CashDrawerConfig, PrinterResolver } from "../settings/deviceManagers";
import { buildDrawerPulse, CashDrawerManager, formatPulseHex } from "./cashDrawerManager";

const hex = (bytes: Uint8Array) => Buffer.from(bytes).toString("hex").toUpperCase();

const base: CashDrawerConfig = {
  connectionType: "printer_trigger",
  printerHost: "",
  printerPort: 9100,
  comPort: "",
  pulsePin: 0,
  pulseOnTime: 40,
  pulseOffTime: 200,
  openDelay: 0,
  autoReconnect: true,
};

type Call = { command: string; args: Record<string, unknown> };

/** A bridge that records calls; `fail` names commands that reject with the given text. */
function fakeBridge(fail: Record<string, string> = {}) {
  const calls: Call[] = [];
  const invoke = async (command: string, args: Record<string, unknown> = {}) => {
    calls.push({ command, args });
    // The host's refusal for commands it does not serve.
    if (command === "serial_send_bytes" || command === "plugin:printer|send_usb_raw")
      throw `Command ${command} not found`;
    if (fail[command]) throw fail[command];
    return null;
  };
  return { calls, invoke };
}

function drawer(config: Partial<CashDrawerConfig> | null, fail: Record<string, string> = {}) {
  const bridge = fakeBridge(fail);
  const manager = new CashDrawerManager(bridge.invoke, async () => {});
  if (config) manager.configure({ ...base, ...config }, true);
  return { manager, calls: bridge.calls };
}

const PULSE = [0x1b, 0x70, 0x00, 0x08, 0x08];

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("buildDrawerPulse", () => {
  it.each([
    [0, 40, 200, "1B70000808"],
    [0, 10, 10, "1B70000505"],
    [0, 0, 0, "1B70000101"],
    [0, 3, 3, "1B70000202"],
    [1, 40, 200, "1B70010808"],
    [0, "abc", undefined, "1B70000808"],
    [0, "10", null, "1B70000508"],
  ])("pin %s, on %s, off %s → %s", (pin, on, off, expected) => {
    expect(hex(buildDrawerPulse(pin, on, off))).toBe(expected);
  });

  it("writes the hex form for the log", () => {
    expect(formatPulseHex(Uint8Array.from(PULSE))).toBe("0x1B 0x70 0x00 0x08 0x08");
  });
});

describe("configure and open", () => {
  it("a disabled drawer warns, sends nothing, records nothing and resolves", async () => {
    const { manager, calls } = drawer(null);
    manager.configure({ ...base, printerHost: "10.0.0.5" }, false);
    expect(manager.getStatus()).toBe("disconnected");
    await expect(manager.open({ source: "manual" })).resolves.toBeUndefined();
    expect(calls).toEqual([]);
    expect(manager.getAuditLog()).toEqual([]);
    expect(manager.getLogs()[0]).toMatchObject({
      level: "warn",
      message: "Open requested but drawer is disabled — skipping.",
    });
    manager.configure({ ...base, printerHost: "10.0.0.5" }, true);
    expect(manager.getStatus()).toBe("idle");
    expect(manager.getLogs()[0].message).toBe(
      "Configured: type=printer_trigger, enabled=true, host=10.0.0.5:9100",
    );
  });

  it.each([
    [null, "Cash drawer not configured."],
    [
      { connectionType: "printer_trigger" },
      "Cash drawer not configured. Select an associated printer in POS Settings → Cash Drawer.",
    ],
    [
      { connectionType: "network" },
      "Cash drawer host not configured. Set a printer IP in POS Settings → Cash Drawer.",
    ],
    [{ connectionType: "com" }, "Cash drawer COM port not configured."],
  ])("refuses %j before any status change", async (config, message) => {
    const bridge = fakeBridge();
    const manager = new CashDrawerManager(bridge.invoke, async () => {});
    if (config) manager.configure({ ...base, ...config }, true);
    else (manager as unknown as { enabled: boolean }).enabled = true;
    const seen: string[] = [];
    manager.subscribeStatus((s) => seen.push(s));
    await expect(manager.open()).rejects.toThrow(message);
    expect(seen).toEqual([manager.getStatus()]);
    expect(manager.getAuditLog()).toEqual([]);
    expect(bridge.calls).toEqual([]);
  });

  it.each<[string, Partial<CashDrawerConfig>, PrinterResolver | undefined, Call]>([
    [
      "sys: goes to the spooler even with a stored host",
      { associatedPrinterId: "sys:Front_Desk", printerHost: "10.0.0.5" },
      undefined,
      { command: "send_escpos_raw_printer", args: { printerName: "Front_Desk", data: PULSE } },
    ],
    [
      "a resolver's address replaces the stored one",
      { associatedPrinterId: "net:k1", printerHost: "10.0.0.5" },
      () => ({ host: "10.0.0.9", connectionType: "network", source: "network" }),
      {
        command: "send_escpos_tcp",
        args: { host: "10.0.0.9", port: 9100, data: PULSE, timeoutMs: 3000 },
      },
    ],
    [
      "a resolver's spooler name",
      { associatedPrinterId: "net:k1" },
      () => ({ rawPrinterName: "Bar", connectionType: "usb", name: "Bar", source: "system" }),
      { command: "send_escpos_raw_printer", args: { printerName: "Bar", data: PULSE } },
    ],
    [
      "a net: printer without address keeps the stored host",
      { associatedPrinterId: "net:k1", printerHost: "10.0.0.5", printerPort: 9101 },
      () => undefined,
      {
        command: "send_escpos_tcp",
        args: { host: "10.0.0.5", port: 9101, data: PULSE, timeoutMs: 3000 },
      },
    ],
    [
      "a throwing resolver keeps the stored host",
      { associatedPrinterId: "net:k1", printerHost: "10.0.0.5" },
      () => {
        throw new Error("boom");
      },
      {
        command: "send_escpos_tcp",
        args: { host: "10.0.0.5", port: 9100, data: PULSE, timeoutMs: 3000 },
      },
    ],
    [
      "network sends to the stored host",
      { connectionType: "network", printerHost: "192.168.1.50", pulsePin: 1 },
      undefined,
      {
        command: "send_escpos_tcp",
        args: { host: "192.168.1.50", port: 9100, data: [0x1b, 0x70, 1, 8, 8], timeoutMs: 3000 },
      },
    ],
  ])("%s", async (_, config, resolver, expected) => {
    const { manager, calls } = drawer(config);
    if (resolver) manager.setPrinterResolver(resolver);
    await manager.open({ source: "auto_payment", cashierName: "Sara", orderNumber: "17" });
    expect(calls).toEqual([expected]);
    expect(manager.getLastOpenEvent()).toMatchObject({
      source: "auto_payment",
      cashierName: "Sara",
      orderNumber: "17",
      success: true,
    });
  });

  it("a net: printer without address and no stored host fails with the address text", async () => {
    const { manager, calls } = drawer({ associatedPrinterId: "net:k1" });
    manager.setPrinterResolver(() => undefined);
    await expect(manager.open()).rejects.toThrow(
      "No printer address available. Select an associated printer or enter a host in POS Settings → Cash Drawer.",
    );
    expect(calls).toEqual([]);
    expect(manager.getStatus()).toBe("error");
  });

  it("goes opening → open → idle after 2 s, and error → idle 5 s after a failure", async () => {
    vi.useFakeTimers();
    const { manager } = drawer(
      { connectionType: "network", printerHost: "10.0.0.5" },
      { send_escpos_tcp: "TCP connect to 10.0.0.5:9100 failed: timed out" },
    );
    const seen: string[] = [];
    manager.subscribeStatus((s) => seen.push(s));
    await expect(manager.open({ cashierName: "Ali" })).rejects.toThrow(
      "TCP connect to 10.0.0.5:9100 failed: timed out",
    );
    expect(manager.getLogs().map((l) => l.message)).toContain(
      "Open failed: TCP connect to 10.0.0.5:9100 failed: timed out",
    );
    expect(manager.getLastOpenEvent()).toMatchObject({
      success: false,
      errorMessage: "TCP connect to 10.0.0.5:9100 failed: timed out",
    });
    await vi.advanceTimersByTimeAsync(4999);
    expect(manager.getStatus()).toBe("error");
    await vi.advanceTimersByTimeAsync(1);
    expect(manager.getLogs()[0].message).toBe("Status reset to idle after reconnect window.");

    const ok = drawer({ connectionType: "network", printerHost: "10.0.0.5" }).manager;
    ok.subscribeStatus((s) => seen.push(`ok:${s}`));
    await ok.open();
    await vi.advanceTimersByTimeAsync(2000);
    expect(seen).toEqual([
      "idle",
      "opening",
      "error",
      "idle",
      "ok:idle",
      "ok:opening",
      "ok:open",
      "ok:idle",
    ]);
  });

  it("a disabled configure cancels the pending reset", async () => {
    vi.useFakeTimers();
    const { manager } = drawer({ connectionType: "com", comPort: "COM3" });
    await expect(manager.open()).rejects.toThrow("serial (COM) port cannot be opened yet");
    manager.configure({ ...base, connectionType: "com", comPort: "COM3" }, false);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(manager.getStatus()).toBe("disconnected");
  });

  it.each([
    [
      "com",
      { comPort: "COM3" },
      "A cash drawer on a serial (COM) port cannot be opened yet. Wire it to the receipt printer and choose Printer Trigger in POS Settings → Cash Drawer.",
    ],
    [
      "usb",
      {},
      "A cash drawer on USB cannot be opened yet. Wire it to the receipt printer and choose Printer Trigger in POS Settings → Cash Drawer.",
    ],
  ])("%s is refused with the reason, recorded as a failed open", async (type, extra, text) => {
    const { manager, calls } = drawer({ connectionType: type, ...extra });
    await expect(manager.open({ source: "manual" })).rejects.toThrow(text);
    expect(calls).toEqual([]);
    expect(manager.getAuditLog()).toMatchObject([{ success: false, errorMessage: text }]);
    expect(manager.getStatus()).toBe("error");
  });

  it("waits delayMs before the pulse", async () => {
    const waits: number[] = [];
    const bridge = fakeBridge();
    const manager = new CashDrawerManager(bridge.invoke, async (ms) => {
      waits.push(ms);
    });
    manager.configure({ ...base, connectionType: "network", printerHost: "h" }, true);
    await manager.open({ delayMs: 300 });
    await manager.open({ delayMs: 0 });
    expect(waits).toEqual([300]);
  });
});

describe("audit log", () => {
  it("keeps 200 entries, newest first", async () => {
    const { manager } = drawer({ connectionType: "network", printerHost: "h" });
    for (let i = 1; i <= 201; i++) await manager.open({ orderNumber: String(i) });
    const log = manager.getAuditLog();
    expect(log).toHaveLength(200);
    expect(log[0].orderNumber).toBe("201");
    expect(log.at(-1)!.orderNumber).toBe("2");
  });

  it("exports CSV with quotes doubled and formula-like fields kept as text", async () => {
    const { manager } = drawer(
      { connectionType: "network", printerHost: "h" },
      { send_escpos_tcp: 'printer said "no"' },
    );
    await expect(
      manager.open({ cashierName: "=HYPERLINK(1)", orderNumber: "12", paymentMethod: "cash+card" }),
    ).rejects.toThrow();
    await expect(manager.open({ cashierName: "Ana" })).rejects.toThrow();
    const lines = manager.exportAuditLog().split("\n");
    expect(lines[0]).toBe("Timestamp,Source,Cashier,Order,Payment Method,Success,Error");
    expect(lines).toHaveLength(3);
    // Both opens failed (the printer refused); the newest comes first.
    expect(lines[1]).toMatch(/^"[^"]+","manual","Ana","","","false","printer said ""no"""$/);
    expect(lines[2]).toMatch(
      /^"[^"]+","manual","'=HYPERLINK\(1\)","12","cash\+card","false","printer said ""no"""$/,
    );
  });
});

describe("test sequences", () => {
  it("runs over TCP with every step logged", async () => {
    const { manager, calls } = drawer({ associatedPrinterId: "net:k1" });
    manager.setPrinterResolver(() => ({
      host: "10.0.0.9",
      port: 9100,
      connectionType: "network",
      name: "Kitchen",
      source: "network",
    }));
    await manager.test();
    expect(calls).toEqual([
      {
        command: "send_escpos_tcp",
        args: { host: "10.0.0.9", port: 9100, data: PULSE, timeoutMs: 3000 },
      },
    ]);
    expect(
      manager
        .getLogs()
        .map((l) => l.message)
        .reverse(),
    ).toEqual([
      "Configured: type=printer_trigger, enabled=true, printer=net:k1",
      "══ Test sequence started ══",
      "[Config] type=printer_trigger, associated=net:k1, host=-:9100",
      '[PrinterResolve] Looking up "net:k1"...',
      '[PrinterResolved] "Kitchen" → 10.0.0.9:9100 (source=network)',
      "[PulseGenerated] 0x1B 0x70 0x00 0x08 0x08  pin=Pin2  onTime=40ms→t1=8(×2ms=16ms)  offTime=200ms→t2=8(×2ms=16ms)",
      "[ConnectionOpened] TCP connect → 10.0.0.9:9100",
      "[CommandSent] Writing 5 bytes: 0x1B 0x70 0x00 0x08 0x08",
      "[AckReceived] TCP write+flush acknowledged by OS",
      "[ConnectionClosed] TCP socket closed (10.0.0.9:9100)",
      "[DrawerOpened] Test open successful — pulse transmitted without error",
      "══ Test sequence completed ══",
    ]);
    expect(manager.getLastOpenEvent()).toMatchObject({ source: "test", success: true });
    expect(manager.getStatus()).toBe("idle");
  });

  it("fails where the open would, without a second try the open never makes", async () => {
    const { manager, calls } = drawer(
      { associatedPrinterId: "net:k1", printerHost: "10.0.0.5" },
      { send_escpos_tcp: "TCP connect to 10.0.0.9:9100 failed: refused" },
    );
    manager.setPrinterResolver(() => ({
      host: "10.0.0.9",
      port: 9100,
      connectionType: "network",
      source: "network",
    }));
    await expect(manager.test()).rejects.toThrow("TCP connect to 10.0.0.9:9100 failed: refused");
    await expect(manager.open()).rejects.toThrow("TCP connect to 10.0.0.9:9100 failed: refused");
    expect(calls.map((c) => c.args.host)).toEqual(["10.0.0.9", "10.0.0.9"]);
    expect(manager.getAuditLog().map((e) => [e.source, e.success])).toEqual([
      ["manual", false],
      ["test", false],
    ]);
  });

  it("tests a Windows printer with a stored host through the spooler, as the open goes", async () => {
    const { manager, calls } = drawer({
      associatedPrinterId: "sys:Front_Desk",
      printerHost: "10.0.0.5",
    });
    manager.setPrinterResolver(() => ({ host: "10.0.0.5", source: "system", name: "Front_Desk" }));
    await manager.test();
    await manager.open();
    const spooled = {
      command: "send_escpos_raw_printer",
      args: { printerName: "Front_Desk", data: PULSE },
    };
    expect(calls).toEqual([spooled, spooled]);
    expect(manager.getLogs().map((l) => l.message)).toContain(
      '[ConnectionOpened] Windows spooler: "Front_Desk"',
    );
  });

  it.each([
    [
      "no associated printer",
      { connectionType: "printer_trigger", printerHost: "h" },
      "No associated printer selected. Choose a printer in the Associated Printer section first.",
    ],
    [
      "com",
      { connectionType: "com", comPort: "COM3" },
      "A cash drawer on a serial (COM) port cannot be opened yet. Wire it to the receipt printer and choose Printer Trigger in POS Settings → Cash Drawer.",
    ],
    [
      "usb",
      { connectionType: "usb" },
      "A cash drawer on USB cannot be opened yet. Wire it to the receipt printer and choose Printer Trigger in POS Settings → Cash Drawer.",
    ],
  ])("fails with %s", async (_, config, message) => {
    const { manager, calls } = drawer(config);
    await expect(manager.test()).rejects.toThrow(message);
    expect(manager.getStatus()).toBe("idle");
    if (config.connectionType !== "printer_trigger") {
      // The open refuses it with the same reason, and nothing reaches the bridge.
      await expect(manager.open()).rejects.toThrow(message);
      expect(calls).toEqual([]);
    }
  });

  it("single tests to a raw printer and to an override target", async () => {
    const { manager, calls } = drawer({ pulseOnTime: 10 });
    await manager.testWithRawPrinter("Till_Raw", { pulsePin: 1 });
    await manager.testWithOverride({ host: "127.0.0.1", port: 9200, pulseOffTime: 3 });
    expect(calls).toEqual([
      {
        command: "send_escpos_raw_printer",
        args: { printerName: "Till_Raw", data: [0x1b, 0x70, 1, 5, 8] },
      },
      {
        command: "send_escpos_tcp",
        args: { host: "127.0.0.1", port: 9200, data: [0x1b, 0x70, 0, 5, 2], timeoutMs: 3000 },
      },
    ]);
    expect(manager.getLogs()[0].message).toBe(
      "[DrawerOpened] Override test succeeded via 127.0.0.1:9200",
    );
    expect(manager.getAuditLog().map((e) => [e.source, e.success])).toEqual([
      ["test", true],
      ["test", true],
    ]);
  });
});
