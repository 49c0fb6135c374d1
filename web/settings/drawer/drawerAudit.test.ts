import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DrawerOpenLog } from "../../pos/state/cashDrawerApi";
import { drawerAuditCsv, periodBounds, registerLabel, resultView } from "./drawerAudit";

describe("audit periods west of UTC", () => {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = "America/New_York";
  });
  afterAll(() => {
    if (previous === undefined) delete process.env.TZ;
    else process.env.TZ = previous;
  });

  it.each([
    ["today", "2026-12-16T05:00:00.000Z", "2026-12-17T04:59:59.999Z"],
    ["yesterday", "2026-12-15T05:00:00.000Z", "2026-12-16T04:59:59.999Z"],
    ["7d", "2026-12-10T05:00:00.000Z", "2026-12-17T04:59:59.999Z"],
    ["30d", "2026-11-17T05:00:00.000Z", "2026-12-17T04:59:59.999Z"],
  ] as const)("%s", (period, from, to) => {
    const wednesday = new Date(2026, 11, 16, 15, 30);
    const bounds = periodBounds(period, { from: "", to: "" }, wednesday);
    expect(bounds.from?.toISOString()).toBe(from);
    expect(bounds.to?.toISOString()).toBe(to);
  });

  it("covers exactly one local day for a one-day custom range, and leaves out an empty bound", () => {
    const one = periodBounds("custom", { from: "2026-07-04", to: "2026-07-04" });
    expect(one.from?.toISOString()).toBe("2026-07-04T04:00:00.000Z");
    expect(one.to?.toISOString()).toBe("2026-07-05T03:59:59.999Z");
    expect(periodBounds("custom", { from: "", to: "2026-07-04" }).from).toBeUndefined();
  });
});

describe("audit rows", () => {
  const t = (_: string, text: string) => text;

  it("labels an unknown code with spaces and shows it grey", () => {
    expect(resultView("denied_pin", t)).toEqual({ label: "Denied — wrong PIN", tone: "failure" });
    expect(resultView("remote_lock_out", t)).toEqual({ label: "remote lock out", tone: "neutral" });
  });

  it("names a known register, else keeps the stored value", () => {
    const registers = [{ id: "r1", name: "Front" }];
    expect(registerLabel("r1", registers)).toBe("Front");
    expect(registerLabel("Main Register", registers)).toBe("Main Register");
    expect(registerLabel("", registers)).toBe("—");
  });

  it("quotes every field, doubles inner quotes and keeps formulas as text", () => {
    const log: DrawerOpenLog = {
      id: "l1",
      user: "u1",
      userName: "=HYPERLINK()",
      cashRegister: "r1",
      reason: 'He said "hi"',
      result: "success",
      errorMessage: "",
      source: "manual_pin",
      timestamp: undefined,
      created: new Date("2026-12-16T10:00:00.000Z"),
    };
    const csv = drawerAuditCsv(
      [log],
      ["When", "User", "Cash Register", "Reason", "Result", "Error"],
      () => "Front",
    );
    expect(csv.split("\n")).toEqual([
      '"When","User","Cash Register","Reason","Result","Error"',
      `"2026-12-16T10:00:00.000Z","'=HYPERLINK()","Front","He said ""hi""","success",""`,
    ]);
  });
});
