import { describe, expect, it } from "vitest";
import type { OrderAuditEntry } from "./auditApi";
import { makeAt, type AuditCtx } from "./auditLabels";
import {
  auditCsv,
  auditCsvName,
  auditFilterLabel,
  formatAuditLine,
  headlineText,
  renderAuditEntry,
} from "./auditView";

const t = (_key: string, fallback?: string) => fallback ?? "";
const ctx: AuditCtx = {
  t,
  at: makeAt(t),
  fmt: (n) => `${n.toFixed(2)} DA`,
  formatDateTime: String,
  lookups: {},
  rtl: false,
  currentTerminalId: "me",
};

const entry = (over: Partial<OrderAuditEntry>): OrderAuditEntry => ({
  id: "e1",
  orderId: "o1",
  orderNumber: "260305#0001",
  actionType: "other",
  actorId: "u1",
  actorName: "Ana",
  terminal: "",
  summary: "Order updated",
  financialDelta: 0,
  created: "2026-03-05 10:00:00.000Z",
  before: null,
  snapshot: null,
  ...over,
});

describe("an entry made readable", () => {
  it("heads a status change and lists the total under it", () => {
    const view = renderAuditEntry(
      entry({
        before: { status: "pending", total: 10 },
        snapshot: { status: "completed", total: 12 },
      }),
      ctx,
    );
    expect(headlineText(view)).toBe("Status: Pending → Completed");
    expect(view.headlineFromLineKey).toBe("field:status");
    const total = view.lines.find((l) => l.key === "field:total")!;
    expect(formatAuditLine(total, "→")).toBe("~ Total: 10.00 DA → 12.00 DA");
    expect(total.change).toBe("increased");
  });

  it("counts item changes, the added line before the quantity change", () => {
    const soup = { cartId: "c1", id: "p1", name: "Soup", quantity: 1 };
    const view = renderAuditEntry(
      entry({
        actionType: "items_modified",
        before: { items: [soup], total: 5, subtotal: 5 },
        snapshot: {
          items: [
            { ...soup, quantity: 3 },
            { cartId: "c2", id: "p2", name: "Tea" },
          ],
          total: 17,
          subtotal: 17,
        },
      }),
      ctx,
    );
    expect(headlineText(view)).toBe("2 item change(s)");
    expect(view.lines.map((l) => formatAuditLine(l, "→"))).toEqual([
      "+ Tea: ×1",
      "~ Soup: ×1 → ×3",
      "~ Subtotal: 5.00 DA → 17.00 DA",
      "~ Total: 5.00 DA → 17.00 DA",
    ]);
  });

  it("lists no item changes for an entry that is not about the lines", () => {
    const soup = { cartId: "c1", id: "p1", name: "Soup", quantity: 1 };
    const view = renderAuditEntry(
      entry({
        actionType: "payment_edited",
        before: { items: [soup], amount_paid: 0 },
        snapshot: { items: [{ ...soup, quantity: 2 }], amount_paid: 10 },
      }),
      ctx,
    );
    expect(headlineText(view)).toBe("Amount paid: 0.00 DA → 10.00 DA");
    expect(view.lines.map((l) => l.key)).toEqual(["field:amount_paid"]);
  });

  it("reads a kitchen send without visible change, and the terminal", () => {
    const soup = { cartId: "c1", id: "p1", name: "Soup", quantity: 1, kitchenStatus: "pending" };
    const view = renderAuditEntry(
      entry({
        terminal: "0f3a9c41-aaaa-bbbb-cccc-000000000000",
        before: { items: [soup] },
        snapshot: { items: [{ ...soup, kitchenStatus: "sent", sentQuantity: 1 }] },
      }),
      ctx,
    );
    expect(headlineText(view)).toBe("Sent to kitchen");
    expect(view.terminal.label).toBe("Device 0f3a9c");
  });
});

describe("the trail's CSV", () => {
  it("starts with a byte order mark, quotes every cell and joins rows by CR LF", () => {
    const rows = Array.from({ length: 450 }, (_, i) =>
      entry({ id: `e${i}`, summary: i === 0 ? 'said "no"' : "=HYPERLINK()", financialDelta: -5 }),
    );
    const csv = auditCsv(rows, ctx, () => "2026 Mar 05 10:00");
    expect(csv.startsWith("\uFEFF")).toBe(true);
    const lines = csv.slice(1).split("\r\n");
    expect(lines).toHaveLength(451);
    expect(lines[0]).toBe(
      '"When","Action","User","Terminal","Summary","Financial Delta","Details","Reference IDs"',
    );
    expect(lines[1]).toBe(
      '"2026 Mar 05 10:00","Order Updated","Ana","—","said ""no""","-5","said ""no""","u1"',
    );
    expect(lines[2]).toContain(`"'=HYPERLINK()"`);
    expect(auditCsvName("", "o1")).toBe("order-o1-audit.csv");
  });
});

describe("auditFilterLabel", () => {
  const base = { orderId: "o1", action: "all", actor: "all", search: "" };
  it.each([
    ["nothing set", base, ""],
    [
      "every filter set",
      {
        ...base,
        action: "payment_edited",
        actor: "Ana",
        from: new Date(2026, 2, 5),
        search: " tip ",
      },
      'Payment Edited  ·  Ana  ·  2026-03-05 → …  ·  "tip"',
    ],
    ["an open start", { ...base, to: new Date(2026, 2, 9) }, "… → 2026-03-09"],
  ])("%s", (_, filter, label) => {
    expect(auditFilterLabel(filter, ctx)).toBe(label);
  });
});
