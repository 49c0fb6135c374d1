// When the server completes an order, for each kind of order, with and without a kitchen display,
// paid or not, at each step of its life. A pay-first counter keeps its paid order ready on the
// boards until the hand-over; a kitchen that only prints completes a paid order at payment.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { pb } from "../../../web/shell/pb";
import { ordersApi } from "../../../web/pos/orders/ordersApi";
import { kitchenWithDisplay, OFFICE_STAFF, serverWithStaff } from "./fixtures";
import { signPagesInAsBoss } from "./pagesSession";
import { genPbRecordId } from "../../../web/shell/genPbRecordId";

const suite = serverWithStaff({ cashier: OFFICE_STAFF.cashier });

beforeAll(() => signPagesInAsBoss(suite.server, suite.admin));

afterAll(() => {
  pb.authStore.clear();
});

const KINDS = {
  "dine-in": { order_type: "dine-in" },
  takeaway: { order_type: "takeaway" },
  kiosk: { order_type: "dine-in", source: "KIOSK" },
  "dine-in with a pager": {
    order_type: "dine-in",
    pager_number: "4",
    pager_status: "assigned",
  },
  "dine-in with a queue number": { order_type: "dine-in", queue_number: "012" },
  delivery: { order_type: "delivery" },
} as const;
type Kind = keyof typeof KINDS;

const PAID = { payment_status: "paid", amount_paid: 12 };
// Each step as a terminal writes it: the till's payment, the display's roll-up, the waiter's
// served, the pickup board's hand-over.
const STEPS = {
  paid: PAID,
  ready: { status: "ready" },
  served: { status: "served" },
  "handed over": { status: "completed" },
} as const;
type Step = keyof typeof STEPS;

async function run(kind: Kind, steps: Step[]) {
  const o = await suite.cashier.collection("orders").create({
    status: "sent_to_kitchen",
    payment_status: "unpaid",
    total: 12,
    ...KINDS[kind],
  });
  // A payment is the payment routes' write, made here as the server.
  for (const step of steps)
    await (step === "paid" ? suite.admin : suite.cashier)
      .collection("orders")
      .update(o.id, STEPS[step]);
  return suite.admin.collection("orders").getOne(o.id);
}

// [kind, steps, status with a display, status in a kitchen that only prints]
type Row = [Kind, Step[], string, string];
const ALL_KINDS = Object.keys(KINDS) as Kind[];
const TABLE: Row[] = [
  // Paid while cooking: the cards stay on the display; printers alone never report ready.
  ...ALL_KINDS.map((k): Row => [k, ["paid"], "sent_to_kitchen", "completed"]),
  // Paid, then ready: a table's order is done; everything collected waits for its hand-over.
  ["dine-in", ["paid", "ready"], "completed", "completed"],
  ["dine-in", ["ready", "paid"], "completed", "completed"],
  ["takeaway", ["paid", "ready"], "ready", "completed"],
  ["kiosk", ["paid", "ready"], "ready", "completed"],
  ["dine-in with a pager", ["paid", "ready"], "ready", "completed"],
  ["dine-in with a queue number", ["ready", "paid"], "ready", "completed"],
  ["delivery", ["paid", "ready"], "ready", "completed"],
  // Not paid: nothing completes but a hand-over.
  ...ALL_KINDS.map((k): Row => [k, ["ready"], "ready", "ready"]),
  ["dine-in", ["served"], "served", "served"],
  ["takeaway", ["ready", "handed over"], "completed", "completed"],
  ["dine-in with a pager", ["handed over"], "completed", "completed"],
  // Served at the table, then paid, or paid first.
  ["dine-in", ["served", "paid"], "completed", "completed"],
  ["dine-in", ["paid", "served"], "completed", "completed"],
  // Handed over after payment.
  ["takeaway", ["paid", "ready", "handed over"], "completed", "completed"],
  ["dine-in with a queue number", ["paid", "ready", "handed over"], "completed", "completed"],
];

describe("in a kitchen that only prints", () => {
  it.each(TABLE)("%s, %j: %s with a display, %s here", async (kind, steps, _d, expected) => {
    expect((await run(kind, steps)).status).toBe(expected);
  });

  it("a paid order completed at payment is in the desk's Completed count", async () => {
    const before = (await ordersApi.getCounts({})).completed;
    const o = await run("takeaway", ["paid"]);
    expect([o.status, Boolean(o.completed_at)]).toEqual(["completed", true]);
    expect((await ordersApi.getCounts({})).completed).toBe(before + 1);
  });
});

describe("with a kitchen display", () => {
  beforeAll(() => kitchenWithDisplay(suite.admin));

  it.each(TABLE)("%s, %j: %s here, %s with printers only", async (kind, steps, expected) => {
    expect((await run(kind, steps)).status).toBe(expected);
  });

  it("a paid takeaway the kitchen finished keeps its pager and its cards until the hand-over", async () => {
    const o = await suite.cashier.collection("orders").create({
      status: "sent_to_kitchen",
      total: 12,
      ...KINDS["dine-in with a pager"],
      order_type: "takeaway",
    });
    const card = await suite.cashier.collection("kitchen_dispatches").create({
      id: genPbRecordId(),
      order_id: o.id,
      items: [{ cartId: "c1", name: "Soup", quantity: 1 }],
      status: "ready",
      timestamp: new Date().toISOString(),
    });
    await suite.admin.collection("orders").update(o.id, PAID);
    await suite.cashier.collection("orders").update(o.id, { status: "ready" });
    const ready = await suite.admin.collection("orders").getOne(o.id);
    expect([ready.status, ready.pager_status]).toEqual(["ready", "assigned"]);
    expect((await suite.admin.collection("kitchen_dispatches").getOne(card.id)).archived).toBe(
      false,
    );
    await suite.cashier.collection("orders").update(o.id, { status: "completed" });
    const done = await suite.admin.collection("orders").getOne(o.id);
    expect([done.status, done.pager_status]).toEqual(["completed", "released"]);
    expect((await suite.admin.collection("kitchen_dispatches").getOne(card.id)).archived).toBe(
      true,
    );
  });
});
