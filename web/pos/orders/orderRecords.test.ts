import { describe, expect, it } from "vitest";
import { describeInZones } from "../../shell/testing/timeZones";
import { countQuery, buildOrderFilter } from "./orderFilter";
import { orderWriteBody, toAnalyticsRow, toListRow, toOrder } from "./orderMapping";
import { formatOrderNumber, getDisplayOrderNumber, sourcePrefix, todayStamp } from "./orderNumbers";

describeInZones("order mapping", () => {
  it.each([
    ["kiosk ", "KIOSK"],
    ["online", "ONLINE"],
    ["web", "POS"],
    ["", "POS"],
    [undefined, "POS"],
  ])("source %j reads as %s", (source, expected) => {
    expect(toOrder({ id: "o1", source }).sourceType).toBe(expected);
  });

  it("fills the defaults of a sparse record", () => {
    const order = toOrder({ id: "o1", discount: 4, created: "2026-03-05 23:30:00.000Z" });
    expect(order).toMatchObject({
      discountType: "$",
      discountValue: 4,
      paymentStatus: "unpaid",
      items: [],
      customer: null,
      table: null,
      pagerNumber: "",
      isEdited: false,
    });
    // No `timestamp`: the creation time, the same instant in every zone.
    expect(order.timestamp.toISOString()).toBe("2026-03-05T23:30:00.000Z");
    expect(order.customerPhone).toBeUndefined();
    expect(order.deliveryFee).toBeUndefined();
  });

  it("takes the expanded customer and table, else the stored names", () => {
    const linked = toOrder({
      id: "o1",
      customer_id: "c1",
      customer_name: "Old name",
      table_id: "t1",
      table_name: "T old",
      expand: {
        customer_id: { id: "c1", name: "Nadia", current_balance: "12.5" },
        table_id: { id: "t1", name: "Terrace 4" },
      },
    });
    expect(linked.customer).toEqual({
      id: "c1",
      name: "Nadia",
      phone: "",
      address: null,
      currentBalance: 12.5,
      orders: 0,
      status: "active",
      type: "regular",
    });
    expect([linked.customerName, linked.tableName]).toEqual(["Nadia", "Terrace 4"]);
    const plain = toOrder({ id: "o2", customer_id: "c1", customer_name: "Old", table_id: "t1" });
    expect(plain.customer).toEqual({ id: "c1", name: "Old", currentBalance: 0 });
    expect(plain.table).toEqual({ id: "t1", name: "" });
  });

  it("list and analytics rows keep the operator and reduce the lines", () => {
    const record = {
      id: "o1",
      updatedBy: " Sam :client-1:%:10",
      applied_promotions: [{ id: "p" }],
      items: [
        { productId: "p1", productName: "Tea", category_id: "c", quantity: "2", totalPrice: "x" },
      ],
      timestamp: "2026-03-05 08:00:00.000Z",
    };
    const row = toListRow(record);
    expect([row.userName, row.hasPromotions, row.paymentStatus]).toEqual(["Sam", true, "unpaid"]);
    expect(toAnalyticsRow(record).items).toEqual([
      { id: "p1", name: "Tea", categoryId: "c", quantity: 2, totalPrice: 0 },
    ]);
  });
});

describe("order write mapping", () => {
  it("an update sends only what the partial names", () => {
    expect(orderWriteBody({ status: "ready" }, "update")).toEqual({ status: "ready" });
    expect(orderWriteBody({ customerId: "" }, "update")).toEqual({ customer_id: null });
    expect(orderWriteBody({ notes: "no ice" }, "update")).toEqual({ note: "no ice" });
    expect(
      orderWriteBody({ orderNumber: "X", cloudOrderId: "c", total: "abc" as never }, "update"),
    ).toEqual({ total: 0 });
  });

  it("a create sends every field with its default, the given-only ones when given", () => {
    const body = orderWriteBody({ sourceType: "POS", unknownMark: true }, "create");
    expect(body).toMatchObject({
      order_number: "PENDING",
      items: [],
      customer_id: null,
      order_type: "dine-in",
      discount_type: "$",
      payment_method: null,
      payment_status: "unpaid",
      status: "pending",
      source: "POS",
      applied_promotions: [],
    });
    for (const key of [
      "queue_number",
      "call_count",
      "print_count",
      "completed_at",
      "cloud_order_id",
      "unknownMark",
      "loyalty_points_earned",
      "total_cogs",
    ]) {
      expect(body).not.toHaveProperty(key);
    }
    expect(Date.now() - Date.parse(String(body.timestamp))).toBeLessThan(5_000);
    const given = orderWriteBody(
      { sourceType: "ONLINE", queueNumber: "", callCount: 2, cloudOrderId: "c-9" },
      "create",
    );
    expect(given).toMatchObject({ call_count: 2, cloud_order_id: "c-9", source: "ONLINE" });
    expect(given).not.toHaveProperty("queue_number");
  });
});

describeInZones("order desk filter", (zone) => {
  it("bounds whole local days in UTC", () => {
    const filter = buildOrderFilter({ from: "2026-03-05", to: new Date(2026, 2, 5, 15) });
    const [start, end] =
      zone === "Europe/Paris"
        ? ["2026-03-04T23:00:00.000Z", "2026-03-05T22:59:59.999Z"]
        : ["2026-03-05T05:00:00.000Z", "2026-03-06T04:59:59.999Z"];
    expect(filter).toBe(`timestamp >= "${start}" && timestamp <= "${end}"`);
  });

  it.each([
    [{ status: "all", paymentStatus: "all", source: "all" }, ""],
    [
      { status: "completed" },
      '(status = "completed" && (payment_method != "term" || payment_status = "paid"))',
    ],
    [{ status: "on_account" }, '(payment_method = "term" && payment_status != "paid")'],
    [{ status: "tables" }, 'table_id != ""'],
    [{ status: "ready" }, 'status = "ready"'],
    [{ paymentStatus: "unpaid" }, '(payment_status = "unpaid" || payment_status = "")'],
    [{ source: "POS" }, '(source = "POS" || source = "")'],
    [{ method: "__empty__", tableId: "__none__" }, 'payment_method = "" && table_id = ""'],
    [{ edited: "not_edited" }, "is_edited = false"],
    [{ orderNumber: ' 0007" ' }, 'order_number ~ "0007"'],
  ])("%j", (filters, expected) => {
    expect(buildOrderFilter(filters)).toBe(expected);
  });

  it("searches six fields with the quotes taken out", () => {
    const filter = buildOrderFilter({ search: 'Jo"e' });
    expect(filter).toContain('customer_name ~ "Joe"');
    expect(filter.match(/~ "Joe"/g)).toHaveLength(6);
  });

  it("counts ignore the status, payment status and customer of the filters", () => {
    const query = countQuery({ status: "cancelled", customerId: "c1", waiterId: "w1" });
    expect(query.filter).toBe('waiter_id = "w1"');
    expect(query.counts.all).toBe("");
    expect(query.counts.cancelled).toBe('status = "cancelled"');
    expect(query.counts.on_account).toContain('payment_method = "term"');
  });
});

describeInZones("order numbers", () => {
  it("stamp the terminal's local date", () => {
    expect(todayStamp(new Date(2026, 2, 5, 0, 30))).toBe("260305");
    expect(todayStamp(new Date(2026, 2, 5, 23, 59))).toBe("260305");
  });

  it.each([
    ["POS", 1, "260305#0001"],
    ["KIOSK", 1, "260305#K0001"],
    ["ONLINE", 12, "260305#N0012"],
    ["POS", 10250, "260305#10250"],
  ])("%s %i formats as %s", (source, sequence, expected) => {
    expect(formatOrderNumber(source, sequence, new Date(2026, 2, 5, 12))).toBe(expected);
  });

  it("prefixes and display numbers", () => {
    expect([sourcePrefix("KIOSK"), sourcePrefix("ONLINE"), sourcePrefix("web")]).toEqual([
      "K",
      "N",
      "",
    ]);
    expect(getDisplayOrderNumber({ id: "abc123xyz" })).toBe("3xyz");
    expect(getDisplayOrderNumber({ id: "a", kioskOrderNumber: "260305#K0002" })).toBe(
      "260305#K0002",
    );
    expect(getDisplayOrderNumber(null)).toBe("");
  });
});
