import { beforeEach, describe, expect, it, vi } from "vitest";
import { sendEscPos, type EscposTarget } from "../printing/escposTransport";
import { getTranslator } from "../i18n/translation";
import type { RecoveryAuditRow } from "./recoveryAuditApi";
import {
  printRecoveryAuditLog,
  printRecoveryTicket,
  type RecoveryPrintDeps,
} from "./recoveryPrint";
import { codeBannerMetrics } from "./recoveryTickets";
import { bridgeBytes } from "../printing/testing/bridgeBytes";

// Rasters need a canvas; the fakes stand for them with a marker and record what was asked.
const rasterCalls = vi.hoisted(() => [] as { kind: string; text: string; options: unknown }[]);
vi.mock("../printing/raster", async (original) => {
  const actual = await original<typeof import("../printing/raster")>();
  const marker = (kind: string) => new TextEncoder().encode(`<${kind}>`);
  return {
    ...actual,
    rasterBanner: async (text: string, _w: number, options: unknown) => {
      rasterCalls.push({ kind: "banner", text, options });
      return marker("banner");
    },
    rasterLine: async (text: string, _w: number, options: unknown) => {
      rasterCalls.push({ kind: "line", text, options });
      return marker("line");
    },
    rasterTwoCol: async (left: string, right: string, _w: number, options: unknown) => {
      rasterCalls.push({ kind: "twoCol", text: `${left}|${right}`, options });
      return marker("twoCol");
    },
  };
});

const tcp = (widthPx: number): EscposTarget => ({
  kind: "tcp",
  host: "127.0.0.1",
  port: 9100,
  widthPx,
  copies: 1,
});

function capture() {
  const sent: { command: string; args: Record<string, unknown> }[] = [];
  const notes: { title: string; description?: string; destructive?: boolean }[] = [];
  const deps: RecoveryPrintDeps = {
    t: getTranslator("en"),
    notify: (note) => notes.push(note),
    operatorName: "boss",
    machine: "1A2B3C4D",
    now: () => new Date(2026, 2, 5, 9, 7),
    send: (bytes, target, options) =>
      sendEscPos(bytes, target, {
        ...options,
        invoke: async (command, args) => void sent.push({ command, args }),
      }),
  };
  const text = () =>
    sent.map((s) => String.fromCharCode(...bridgeBytes(s.args.data))).join("\n---\n");
  return { sent, notes, deps, text };
}

beforeEach(() => {
  rasterCalls.length = 0;
});

describe("code banner", () => {
  it.each([
    [576, 64, 45],
    [384, 43, 30],
    [512, 57, 40],
  ])("on %i px paper uses a %i px font with %i px padding", (width, fontPx, padY) => {
    expect(codeBannerMetrics(width)).toEqual({ fontPx, padY });
  });
});

describe("printRecoveryTicket", () => {
  it("sends the code ticket to the receipt printer over TCP", async () => {
    const { sent, deps, text } = capture();
    const ok = await printRecoveryTicket(
      "AB12-CD34-EF56",
      "sam",
      { target: tcp(576), restaurantName: "Chez Léa" },
      deps,
    );
    expect(ok).toBe(true);
    expect(sent).toHaveLength(1);
    expect(sent[0].command).toBe("send_escpos_tcp");
    expect(sent[0].args).toMatchObject({ host: "127.0.0.1", port: 9100 });
    const out = text();
    // cp858 chosen at initialisation.
    expect(out.startsWith("\x1b@\x1bt\x13")).toBe(true);
    expect(out).toContain("PASSWORD RECOVERY CODE");
    expect(out).toContain("KEEP THIS CODE SAFE");
    expect(out).toContain("<banner>");
    expect(out).toContain("05/03/2026 09:07");
    expect(out).toMatch(/Machine \.+ 1A2B3C4D\n/);
    expect(out).toMatch(/User \.+ boss\n/);
    // The heading keeps the accent in cp858; the dotted rows fold it.
    expect(out).toContain("Chez L\x82a\n");
    expect(out).toMatch(/Store \.+ Chez Lea\n/);
    expect(out.endsWith("\x1bd\x04\x1dVB\x00")).toBe(true);
    expect(rasterCalls).toEqual([
      { kind: "banner", text: "AB12-CD34-EF56", options: { fontPx: 64, padY: 45, mono: true } },
    ]);
  });

  it("leaves the machine row out without a client id and names an unknown operator", async () => {
    const { deps, text } = capture();
    await printRecoveryTicket(
      "AB12-CD34-EF56",
      "sam",
      { target: tcp(384), restaurantName: "Bistro" },
      { ...deps, machine: "", operatorName: "" },
    );
    expect(text()).not.toContain("Machine");
    expect(text()).toMatch(/User \.+ Unknown\n/);
    expect(rasterCalls[0].options).toEqual({ fontPx: 43, padY: 30, mono: true });
  });

  it("draws an Arabic restaurant name and its store row; the rest stays text", async () => {
    const { deps, text } = capture();
    await printRecoveryTicket(
      "AB12-CD34-EF56",
      "sam",
      { target: tcp(576), restaurantName: "مطعم" },
      deps,
    );
    expect(rasterCalls.filter((c) => c.kind !== "banner")).toEqual([
      { kind: "line", text: "مطعم", options: { align: "center", bold: true, fontPx: 26 } },
      { kind: "twoCol", text: "مطعم|Store", options: { fontPx: 22, bold: undefined } },
    ]);
    expect(text()).toContain("PASSWORD RECOVERY CODE");
  });

  it("without a receipt printer says so and sends nothing", async () => {
    const { sent, notes, deps } = capture();
    const ok = await printRecoveryTicket(
      "AB12-CD34-EF56",
      "sam",
      { target: null, restaurantName: "" },
      deps,
    );
    expect(ok).toBe(false);
    expect(sent).toEqual([]);
    expect(notes).toEqual([expect.objectContaining({ destructive: true })]);
  });

  it("a printer that refuses shows the host's message", async () => {
    const { notes, deps } = capture();
    const ok = await printRecoveryTicket(
      "AB12-CD34-EF56",
      "sam",
      { target: tcp(576), restaurantName: "" },
      { ...deps, send: async () => Promise.reject(new Error("connection refused")) },
    );
    expect(ok).toBe(false);
    expect(notes).toEqual([
      { title: "Error", description: "connection refused", destructive: true },
    ]);
  });
});

function auditRows(count: number): RecoveryAuditRow[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `r${i}`,
    action: i === 0 ? "recover" : "view",
    result: i === 0 ? "denied_code" : "success",
    actorName: i === 0 ? "" : "boss",
    userName: "sam",
    created: "2026-03-05 08:07:00.000Z",
  }));
}

describe("printRecoveryAuditLog", () => {
  it("with 240 rows on the server prints the 200 newest, counts 200 and notes the cut", async () => {
    const { deps, text } = capture();
    const asked: number[] = [];
    const ok = await printRecoveryAuditLog(
      { id: "m1", name: "sam" },
      { target: tcp(576), restaurantName: "Bistro" },
      deps,
      async (_id, perPage) => {
        asked.push(perPage);
        return { rows: auditRows(Math.min(perPage, 240)), totalRows: 240 };
      },
    );
    expect(ok).toBe(true);
    expect(asked).toEqual([200]);
    const out = text();
    expect(out.match(/Account \.+ sam\n/g)).toHaveLength(200);
    expect(out).toContain("200 record(s)");
    expect(out).toContain("Most recent 200 records only.");
    expect(out).toContain("Account: sam");
    // A refused attempt is bold and marked; its row has no actor line.
    expect(out).toMatch(/\x1bE\x01\d\d\/03\/2026 \d\d:07 \.+ ! .+\n\x1bE\x00/);
    expect(out.match(/Actor \.+ boss\n/g)).toHaveLength(199);
  });

  it("prints no truncation note when every row fits", async () => {
    const { deps, text } = capture();
    await printRecoveryAuditLog(
      { id: "m1", name: "sam" },
      { target: tcp(576), restaurantName: "B" },
      deps,
      async () => ({
        rows: auditRows(3),
        totalRows: 3,
      }),
    );
    expect(text()).toContain("3 record(s)");
    expect(text()).not.toContain("Most recent");
  });

  it("without rows says there is no activity and prints nothing", async () => {
    const { sent, notes, deps } = capture();
    await printRecoveryAuditLog(
      { id: "m1", name: "sam" },
      { target: tcp(576), restaurantName: "B" },
      deps,
      async () => ({
        rows: [],
        totalRows: 0,
      }),
    );
    expect(sent).toEqual([]);
    expect(notes).toEqual([{ title: "No activity yet." }]);
  });

  it("a second print does not start while one runs", async () => {
    const { deps } = capture();
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    let loads = 0;
    const load = async () => {
      loads += 1;
      await gate;
      return { rows: auditRows(1), totalRows: 1 };
    };
    const first = printRecoveryAuditLog(
      { id: "m1", name: "sam" },
      { target: tcp(576), restaurantName: "B" },
      deps,
      load,
    );
    const second = await printRecoveryAuditLog(
      { id: "m1", name: "sam" },
      { target: tcp(576), restaurantName: "B" },
      deps,
      load,
    );
    release();
    expect(second).toBe(false);
    expect(await first).toBe(true);
    expect(loads).toBe(1);
  });
});
