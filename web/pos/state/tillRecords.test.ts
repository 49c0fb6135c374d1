import type { RecordModel } from "pocketbase";
import { afterEach, describe, expect, it, vi } from "vitest";
import { pb } from "../../shell/pb";
import { describeInZones } from "../../shell/testing/timeZones";
import { cashDrawerApi, drawerLogFilter, toDrawerOpenLog } from "./cashDrawerApi";
import { toCloudOrderRow } from "./cloudOrdersApi";
import { dayWindow, inWindow, TIME_OPTIONS } from "../orders/dayWindow";
import { kioskOrderBody, toKioskOrder } from "./kioskOrdersApi";

const record = (fields: Record<string, unknown>) => ({ id: "r1", ...fields }) as RecordModel;

afterEach(() => vi.restoreAllMocks());

describeInZones("day windows", () => {
  it("spans the local day, or the times given with their whole last minute", () => {
    const day = new Date(2026, 2, 5, 17);
    const w = dayWindow(day, "09:30", "14:00");
    expect(new Date(w.start).getHours()).toBe(9);
    expect(new Date(w.start).getMinutes()).toBe(30);
    expect(Date.parse(w.end) - Date.parse(w.start)).toBe(((4 * 60 + 30) * 60 + 59) * 1000 + 999);
    const whole = dayWindow(day);
    expect(Date.parse(whole.end) - Date.parse(whole.start)).toBe(86_400_000 - 1);
    expect(new Date(whole.start).getDate()).toBe(5);
  });

  it("tells instants in and out", () => {
    const w = dayWindow(new Date(2026, 2, 5));
    expect(inWindow(new Date(2026, 2, 5, 23, 59, 59), w)).toBe(true);
    expect(inWindow(new Date(2026, 2, 6), w)).toBe(false);
    expect(inWindow("", w)).toBe(false);
    expect(inWindow("not a date", w)).toBe(false);
  });

  it("offers 48 half hours", () => {
    expect(TIME_OPTIONS).toHaveLength(48);
    expect(TIME_OPTIONS[47]).toEqual({ value: "23:30", label: "23:30" });
  });
});

describe("online-order rows", () => {
  it("read an unreadable payload as empty and leave empty fields out", () => {
    const row = toCloudOrderRow(
      record({ cloud_id: "c1", status: "pending", payload: "{bad", note: "" }),
    );
    expect(row.payload).toEqual({});
    expect(row).not.toHaveProperty("note", "");
    expect(toCloudOrderRow(record({ payload: '{"a":1}' })).payload).toEqual({ a: 1 });
  });
});

describe("kiosk orders", () => {
  it("reads lines kept as text and the number under its older names", () => {
    const k = toKioskOrder(
      record({ order_number_token: "260305#K0003", items: '[{"name":"Tea"}]' }),
    );
    expect([k.kioskOrderNumber, k.items]).toEqual(["260305#K0003", [{ name: "Tea" }]]);
  });

  it.each([
    [{ total: 0 }, { total: 0 }],
    [{ note: "" }, {}],
    [{ order_type: "takeaway" }, { order_type: "takeaway" }],
    [
      { status: "approved", orderNumber: "260305#0009" },
      { status: "approved", order_number: "260305#0009" },
    ],
  ])("an update of %j writes %j", (partial, body) => {
    expect(kioskOrderBody(partial)).toEqual(body);
  });
});

describe("cash drawer records", () => {
  it("a log row without result or source reads pending and manual_pin", () => {
    expect(toDrawerOpenLog(record({}))).toMatchObject({ result: "pending", source: "manual_pin" });
  });

  it("a filter of all results and nothing else lists every row", () => {
    expect(drawerLogFilter({ result: "all" })).toBe("");
    expect(drawerLogFilter({ result: "denied_pin", from: new Date("2026-03-05T10:00:00Z") })).toBe(
      'result = "denied_pin" && created >= "2026-03-05 10:00:00.000Z"',
    );
  });

  it("finalize with no log id sends nothing", async () => {
    const send = vi.spyOn(pb, "send");
    await cashDrawerApi.finalize("", true);
    expect(send).not.toHaveBeenCalled();
  });

  it.each([
    [25_000, 20_000, true],
    [300, 300, false],
  ])("an export of %i rows gives %i, capped %s", async (matching, kept, capped) => {
    vi.spyOn(pb, "collection").mockReturnValue({
      getList: async (page: number, perPage: number) => {
        const from = (page - 1) * perPage;
        const count = Math.max(0, Math.min(perPage, matching - from));
        return {
          items: Array.from({ length: count }, (_, i) => record({ id: `r${from + i}` })),
          totalItems: matching,
          totalPages: Math.ceil(matching / perPage),
        };
      },
    } as never);
    const result = await cashDrawerApi.exportLogs({});
    expect([result.items.length, result.capped, result.total]).toEqual([kept, capped, matching]);
  });
});
