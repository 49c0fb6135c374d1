import { describe, expect, it } from "vitest";
import type { OrderListRow } from "../pos/orders/orderTypes";
import { routeErrorCode, staleCurrentAmountPaid } from "./deskApi";
import {
  addressQuery,
  batchCode,
  defaultDeskState,
  deskFilter,
  editedTooltip,
  ordersCsv,
  ordersCsvName,
  pageNumbers,
  pinDigits,
  showingRange,
  sortText,
  statusBadge,
} from "./orderDesk";

const row = (over: Partial<OrderListRow> = {}): OrderListRow => ({
  id: "o1",
  orderNumber: "260305#0001",
  offlineRef: "",
  orderType: "takeaway",
  customerName: "",
  customerId: "",
  customerPhone: "",
  deliveryAddress: "",
  tableId: "",
  tableName: "",
  waiterName: "",
  livreurName: "",
  livreurPhone: "",
  timestamp: new Date(2026, 2, 5, 12, 30),
  total: 12.5,
  amountPaid: 12.5,
  status: "completed",
  paymentStatus: "paid",
  paymentMethod: "cash",
  sourceType: "POS",
  cancelNote: "",
  hasPromotions: false,
  pagerNumber: "",
  pagerStatus: "",
  userName: "",
  isEdited: false,
  lastEditedAt: undefined,
  lastEditedBy: "",
  ...over,
});

describe("the desk's paging", () => {
  it.each([
    [1, 5, [1, 2, 3, 4, 5]],
    [1, 7, [1, 2, 3, 4, 5, 6, 7]],
    [1, 10, [1, 2, "…", 10]],
    [4, 10, [1, "…", 3, 4, 5, "…", 10]],
    [9, 10, [1, "…", 8, 9, 10]],
    [10, 10, [1, "…", 9, 10]],
  ])("page %i of %i shows %j", (current, last, expected) => {
    expect(pageNumbers(current, last)).toEqual(expected);
  });

  it.each([
    [1, 25, 0, 0, 0],
    [1, 25, 60, 1, 25],
    [3, 25, 60, 51, 60],
  ])("page %i by %i of %i shows %i to %i", (page, size, total, start, end) => {
    expect(showingRange(page, size, total)).toEqual({ start, end });
  });

  it("breaks ties by the newest id in both directions", () => {
    expect(sortText("total", false)).toBe("total,-id");
    expect(sortText("timestamp", true)).toBe("-timestamp,-id");
  });
});

describe("the desk's state", () => {
  it("presets source, method and table from the address and writes back only what is set", () => {
    const s = defaultDeskState(new Date(), new URLSearchParams("source=KIOSK&tableId=t9"));
    expect([s.source, s.method, s.tableId]).toEqual(["KIOSK", "all", "t9"]);
    expect(addressQuery(s)).toBe("?source=KIOSK&tableId=t9");
    expect(addressQuery({ source: "all", method: "all", tableId: "all" })).toBe("");
  });

  it("filters a range without end over its first day, with the search trimmed", () => {
    const from = new Date(2026, 0, 2);
    const f = deskFilter({ ...defaultDeskState(from), to: undefined, search: "  ana " });
    expect(f.to).toBe(from);
    expect(f.search).toBe("ana");
  });
});

describe("the status badge", () => {
  it.each([
    [
      { status: "completed", paymentMethod: "term", paymentStatus: "partial" },
      "orders.tabs.on_account",
    ],
    [{ status: "completed", paymentMethod: "term", paymentStatus: "paid" }, "status.completed"],
    [{ status: "out_for_delivery" }, "status.out_for_delivery"],
    [{ status: "in_preparation" }, "status.preparing"],
    [{ status: "teleported" }, "status.pending"],
  ])("%j reads %s", (over, key) => {
    expect(statusBadge(row(over as Partial<OrderListRow>)).key).toBe(key);
  });
});

describe("the Edited badge's hover text", () => {
  const when = (at: Date) => at.toISOString().slice(0, 16);
  const at = new Date("2026-03-05T18:30:00Z");
  it.each([
    [{}, "Edited after creation"],
    [{ lastEditedAt: at }, "Edited after creation · 2026-03-05T18:30"],
    [{ lastEditedBy: "Hana" }, "Edited after creation · Hana"],
    [{ lastEditedAt: at, lastEditedBy: "Hana" }, "Edited after creation · 2026-03-05T18:30 · Hana"],
  ])("%j", (over, text) => {
    expect(editedTooltip("Edited after creation", row(over as Partial<OrderListRow>), when)).toBe(
      text,
    );
  });
});

describe("the CSV export", () => {
  const texts = {
    walkIn: "Walk-in Customer",
    deletedTable: "Deleted Table",
    formatDate: () => "Mar 5, 2026",
    formatTime: () => "12:30",
  };

  it("writes a plain header, quoted values and LF lines with none at the end", () => {
    const rows = Array.from({ length: 450 }, (_, i) =>
      row({ id: `o${i}`, orderNumber: String(i), customerName: i === 0 ? 'Jo"e' : "" }),
    );
    rows[1] = row({ tableId: "gone", customerName: "=SUM(A1)", total: -3 });
    const text = ordersCsv(rows, texts);
    const lines = text.split("\n");
    expect(lines).toHaveLength(451);
    expect(text.endsWith("\n")).toBe(false);
    expect(lines[0]).toBe(
      "Order,Customer,Table,Waiter,Driver,Date,Time,Total,Status,Payment,Method,Source",
    );
    expect(lines[1]).toBe(
      '"0","Jo""e","","","","Mar 5, 2026","12:30","12.5","completed","paid","cash","POS"',
    );
    expect(lines[2]).toContain(`"'=SUM(A1)","Deleted Table"`);
    expect(lines[2]).toContain(`"-3"`);
    expect(lines[3]).toContain(`"Walk-in Customer"`);
  });

  it("names the file by the local day", () => {
    expect(ordersCsvName(new Date(2026, 2, 5, 23, 59))).toBe("orders-20260305.csv");
  });
});

describe("the refund and batch inputs", () => {
  it("draws four-digit codes from 1000 to 9999", () => {
    expect(batchCode(() => 0)).toBe("1000");
    expect(batchCode(() => 0.99999)).toBe("9999");
  });

  it("keeps at most eight digits of a PIN", () => {
    expect(pinDigits("12a3-4567890")).toBe("12345678");
  });
});

describe("route refusals", () => {
  it.each([
    [{ response: { error: "stale_order", currentAmountPaid: 40 } }, "stale_order", 40],
    [{ response: {}, data: { error: "invalid_pin" } }, "invalid_pin", null],
    [{ data: { data: { error: "pin_locked" } } }, "pin_locked", null],
    [{ originalError: { data: { error: "forbidden" } } }, "forbidden", null],
    [new Error("offline"), "unknown", null],
  ])("%j gives %s", (error, code, current) => {
    expect(routeErrorCode(error)).toBe(code);
    expect(staleCurrentAmountPaid(error)).toBe(current);
  });
});
