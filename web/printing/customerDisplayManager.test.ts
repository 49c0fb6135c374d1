import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CustomerDisplayConfig } from "../settings/deviceManagers";
import { installFakeHost } from "../shell/testing/fakeHost";
import {
  CustomerDisplayManager,
  SerialDisplayAdapter,
  type DisplayAdapter,
} from "./customerDisplayManager";

const hex = (bytes: Uint8Array | readonly number[]) =>
  Buffer.from(Array.from(bytes)).toString("hex").toUpperCase();
const text = (s: string) => Buffer.from(s, "latin1").toString("hex").toUpperCase();
const frameOf = (line1: string, line2: string) => "1B40" + text(line1 + line2);

const config: CustomerDisplayConfig = {
  port: "/dev/ttyUSB0",
  baudRate: 9600,
  parity: "none",
  stopBits: 1,
  dataBits: 8,
  encoding: "utf-8",
};

/** Keeps every write as hex; `failConnect` / `failWrite` make the next calls reject. */
class FakeAdapter implements DisplayAdapter {
  writes: string[] = [];
  connects = 0;
  disconnects = 0;
  failConnect = false;
  failWrite = false;
  async connect() {
    this.connects++;
    if (this.failConnect) throw new Error("Serial port connection failed: busy");
  }
  async disconnect() {
    this.disconnects++;
  }
  async write(bytes: Uint8Array | readonly number[]) {
    if (this.failWrite) throw new Error("Write failed: gone");
    this.writes.push(hex(bytes));
  }
  async clear() {
    await this.write([0x1b, 0x40, 0x0c]);
  }
}

const WELCOME = frameOf("     Welcome to     ", "     Quenzo POS     ");
const page = globalThis as unknown as { window?: Record<string, unknown> };

async function settle() {
  for (let i = 0; i < 5; i++) await Promise.resolve();
  await vi.advanceTimersByTimeAsync(0);
}

let adapter: FakeAdapter;
let manager: CustomerDisplayManager;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  page.window = {};
  adapter = new FakeAdapter();
  manager = new CustomerDisplayManager(adapter, () => adapter);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete page.window;
});

async function connected() {
  await manager.connect(config);
  await settle();
  adapter.writes = [];
}

describe("the till's frames", () => {
  it("connect clears, greets with the welcome lines and logs its steps", async () => {
    await manager.connect(config);
    await settle();
    expect(adapter.writes).toEqual(["1B400C", WELCOME]);
    expect(manager.getStatus()).toBe("connected");
    const messages = manager.getLogs().map((l) => l.message);
    expect(messages).toContain("Successfully connected to customer display on /dev/ttyUSB0.");
    expect(messages.at(-1)).toBe("Customer Display Manager initialized.");
    expect(console.log).toHaveBeenCalledWith(
      "[CustomerDisplay] [SUCCESS] Successfully connected to customer display on /dev/ttyUSB0.",
    );
  });

  it.each([
    [
      "updateCart(Burger, 2, 4.5, 9)",
      (m: CustomerDisplayManager) => m.updateCart("Burger", 2, 4.5, 9),
      frameOf("Burger              ", "2x4.50" + " ".repeat(10) + "9.00"),
    ],
    [
      "updateCart with a 30-character name and a wide total",
      (m: CustomerDisplayManager) => m.updateCart("X".repeat(30), 12, 1234.5, 123456.78),
      frameOf("X".repeat(20), "12x1234.50 123456.78"),
    ],
    [
      "showPayment(12.5, 10, 2.5)",
      (m: CustomerDisplayManager) => m.showPayment(12.5, 10, 2.5),
      frameOf("TOTAL: 12.50        ", "PAID:10.00 BAL:2.50 "),
    ],
    [
      "showSuccess with change",
      (m: CustomerDisplayManager) => m.showSuccess(20, 3.5),
      frameOf("     Thank You!     ", "    Change: 3.50    "),
    ],
    [
      "showSuccess without change",
      (m: CustomerDisplayManager) => m.showSuccess(20, 0),
      frameOf("     Thank You!     ", "  Have a nice day!  "),
    ],
  ])("%s", async (_, act, expected) => {
    await connected();
    act(manager);
    await settle();
    expect(adapter.writes).toEqual([expected]);
  });

  it("greets again 5 s after the thank-you unless another message came", async () => {
    await connected();
    manager.showSuccess(10, 0);
    await vi.advanceTimersByTimeAsync(5000);
    expect(adapter.writes.at(-1)).toBe(WELCOME);

    adapter.writes = [];
    manager.showSuccess(10, 0);
    await vi.advanceTimersByTimeAsync(2000);
    manager.updateCart("Tea", 1, 1, 1);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(adapter.writes.filter((w) => w === WELCOME)).toEqual([]);
  });

  it("uses the Arabic labels after an Arabic welcome line", async () => {
    page.window!.__CD_WELCOME_SETTINGS__ = { line1: "أهلا بكم", line2: "Quenzo" };
    await connected();
    manager.showPayment(12.5, 10, 2.5);
    await settle();
    const sent = Buffer.from(adapter.writes[0].slice(4), "hex").toString("utf8");
    expect(sent).toContain("12.50");
    expect(sent).not.toContain("TOTAL");
    // الإجمالي carries the lam with alef-hamza-below ligature.
    expect(sent).toContain("\ufef9");
    expect(sent.slice(20)).toContain("10.00");
  });

  it("writes nothing while not connected and clear queues ESC @ FF", async () => {
    manager.updateCart("Burger", 1, 1, 1);
    manager.clear();
    await settle();
    expect(adapter.writes).toEqual([]);
    await connected();
    manager.clear();
    await settle();
    expect(adapter.writes).toEqual(["1B400C"]);
    expect(manager.getLastPayload()).toBe("Clear display");
  });
});

describe("the connection's life", () => {
  it("beats 00 every 10 s; a failed beat turns to error and retries every 5 s until it greets", async () => {
    await connected();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(adapter.writes).toEqual(["00", "00"]);

    adapter.failWrite = true;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(manager.getStatus()).toBe("error");
    expect(manager.getLogs()[0].message).toBe(
      "Auto-reconnect is active. Scheduling reconnection attempt in 5 seconds...",
    );

    adapter.failWrite = false;
    adapter.failConnect = true;
    adapter.writes = [];
    const before = adapter.connects;
    await vi.advanceTimersByTimeAsync(15_000);
    expect(adapter.connects - before).toBe(3);
    expect(manager.getStatus()).toBe("error");

    adapter.failConnect = false;
    await vi.advanceTimersByTimeAsync(5000);
    expect(manager.getStatus()).toBe("connected");
    expect(adapter.writes).toEqual(["1B400C", WELCOME]);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(adapter.connects - before).toBe(4);
    expect(adapter.writes.slice(2)).toEqual(["00", "00", "00"]);
  });

  it.each([
    ["__CD_AUTO_RECONNECT__ false", { parity: "none" }, false, 0],
    ["an empty port with parity none", { port: "", parity: "none" }, undefined, 0],
    ["an empty port with parity odd", { port: "", parity: "odd" }, undefined, 2],
  ])("a failed open with %s", async (_, patch, reconnect, attempts) => {
    if (reconnect !== undefined) page.window!.__CD_AUTO_RECONNECT__ = reconnect;
    adapter.failConnect = true;
    await manager.connect({ ...config, ...patch });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(manager.getStatus()).toBe("error");
    expect(adapter.connects).toBe(1 + attempts);
    expect(manager.getLogs().map((l) => l.message)).toContain(
      "Connection failed: Serial port connection failed: busy",
    );
  });

  it("the same config writes nothing; a new encoding reconnects; disabling disconnects", async () => {
    await manager.updateConfig(config, true);
    await settle();
    adapter.writes = [];
    await manager.updateConfig({ ...config }, true);
    await settle();
    expect(adapter.writes).toEqual([]);
    expect(adapter.connects).toBe(1);

    await manager.updateConfig({ ...config, encoding: "cp1256" }, true);
    await settle();
    expect(adapter.connects).toBe(2);
    expect(adapter.writes).toEqual(["1B400C", WELCOME]);

    await manager.updateConfig(config, false);
    expect(manager.getStatus()).toBe("disconnected");
    expect(adapter.disconnects).toBe(1);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(adapter.writes).toHaveLength(2);
  });

  it.each([
    ["a disconnect closes the port the stale attempt opened", "disconnect", [1, 2], "disconnected"],
    ["a reconfiguration keeps the newer open", "connect", [0, 0], "connected"],
  ] as const)(
    "a reconnection racing: %s",
    async (_, racer, [closedBefore, closedAfter], status) => {
      await connected();
      adapter.failWrite = true;
      await vi.advanceTimersByTimeAsync(10_000);
      adapter.failWrite = false;
      expect(manager.getStatus()).toBe("error");
      let opened!: () => void;
      adapter.connect = () => {
        adapter.connects++;
        return new Promise<void>((resolve) => (opened = resolve));
      };
      await vi.advanceTimersByTimeAsync(5000); // the reconnection's open is under way
      const stale = opened;
      if (racer === "disconnect") await manager.disconnect();
      else {
        const newer = manager.connect({ ...config, port: "/dev/ttyUSB1" });
        opened();
        await newer;
      }
      expect(adapter.disconnects).toBe(closedBefore);
      stale();
      await settle();
      expect(adapter.disconnects).toBe(closedAfter);
      expect(manager.getStatus()).toBe(status);
    },
  );

  it("keeps the frames behind a failed write for the next loop", async () => {
    await connected();
    page.window!.__CD_AUTO_RECONNECT__ = false;
    adapter.failWrite = true;
    manager.updateCart("A", 1, 1, 1);
    manager.updateCart("B", 1, 1, 1);
    await settle();
    expect(manager.getStatus()).toBe("error");
    // Back up by hand: the next frame starts a loop that writes B first.
    adapter.failWrite = false;
    (manager as unknown as { state: { set(s: string): void } }).state.set("connected");
    manager.updateCart("C", 1, 1, 1);
    await settle();
    expect(adapter.writes.map((w) => Buffer.from(w.slice(4, 6), "hex").toString())).toEqual([
      "B",
      "C",
    ]);
  });

  it("tells listeners of each change and stops telling after unsubscribe", async () => {
    const seen: string[] = [];
    const stop = manager.subscribeStatus((s) => seen.push(s));
    await connected();
    stop();
    await manager.disconnect();
    expect(seen).toEqual(["disconnected", "connecting", "connected"]);
  });

  it("keeps 50 log entries, newest first", async () => {
    for (let i = 0; i < 30; i++) await manager.disconnect();
    const logs = manager.getLogs();
    expect(logs).toHaveLength(50);
    expect(logs[0].message).toBe("Customer display disconnected successfully.");
    manager.clearLogs();
    expect(manager.getLogs().map((l) => l.message)).toEqual(["Diagnostic logs cleared."]);
  });
});

describe("testConnection", () => {
  it("writes through the open port when it is the same port", async () => {
    await connected();
    await manager.testConnection(config, "Test", "OK");
    await settle();
    expect(adapter.writes).toEqual([frameOf("        Test        ", "         OK         ")]);
    expect(adapter.disconnects).toBe(0);
  });

  it("opens a temporary port for another one, writes one frame, closes it, and rejects on failure", async () => {
    const temp = new FakeAdapter();
    const m = new CustomerDisplayManager(adapter, () => temp);
    await m.testConnection({ ...config, port: "/dev/ttyS1", encoding: "ascii" }, "é", "");
    expect(temp.writes).toEqual(["1B40" + text(" ".repeat(9) + "?" + " ".repeat(30))]);
    expect(temp.disconnects).toBe(1);

    temp.failConnect = true;
    await expect(m.testConnection({ ...config, port: "/dev/ttyS1" }, "a", "b")).rejects.toThrow(
      "Serial port connection failed: busy",
    );
    expect(m.getLogs()[0].message).toBe(
      "Test connection failed: Serial port connection failed: busy",
    );
  });
});

describe("SerialDisplayAdapter", () => {
  it("calls the serial commands and words their failures", async () => {
    const host = installFakeHost({
      open_customer_display: () => {
        throw "Failed to open port COM9: not found";
      },
      write_customer_display: () => null,
      close_customer_display: () => {
        throw "stuck";
      },
    });
    try {
      const serial = new SerialDisplayAdapter();
      await expect(serial.connect({ ...config, port: "COM9" })).rejects.toThrow(
        "Serial port connection failed: Failed to open port COM9: not found",
      );
      await serial.clear();
      await expect(serial.disconnect()).rejects.toThrow("Failed to close serial port: stuck");
      expect(host.calls.slice(0, 2)).toEqual([
        {
          command: "open_customer_display",
          args: { portName: "COM9", baudRate: 9600, parity: "none", dataBits: 8, stopBits: 1 },
        },
        { command: "write_customer_display", args: { data: [0x1b, 0x40, 0x0c] } },
      ]);
    } finally {
      host.uninstall();
    }
  });
});
