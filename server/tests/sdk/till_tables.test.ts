// The till store's tables and floors against the data server: status writes and the order
// link, moving an order in one batch, floors that go while their tables stay, and who may
// write which table field.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, startServer, until, type TestServer } from "./server";
import { signInMembers } from "./fixtures";
import { pb } from "../../../web/shell/pb";
import { signPagesInAsBoss } from "./pagesSession";
import { useSettingsStore } from "../../../web/settings/useSettingsStore";
import { ordersApi } from "../../../web/pos/orders/ordersApi";
import { usePosStore } from "../../../web/pos/state/usePosStore";

let server: TestServer;
let admin: PocketBase;
let waiter: PocketBase;
let kitchen: PocketBase;

const store = () => usePosStore.getState();

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  ({ waiter, kitchen } = await signInMembers(server, admin, {
    waiter: { email: "waiter@quenzo.test", name: "Wes", role_key: "waiter" },
    kitchen: { email: "cook@quenzo.test", name: "Cook", role_key: "kitchen" },
  }));
  await signPagesInAsBoss(server, admin);
});

afterAll(async () => {
  pb.authStore.clear();
  expect(await server.stop()).toBe(0);
});

beforeEach(() => {
  useSettingsStore.setState({ enableTableSharing: false });
});

describe("tables and floors", () => {
  it("loads the plan with statuses mapped, and a table without capacity has 4 seats", async () => {
    const floor = await store().addFloor({ name: "Terrace" });
    const a = await store().addTable({ label: "A", floorId: floor.id });
    await admin.collection("tables").update(a.id, { status: "occupied", capacity: null });
    await store().syncTables();
    expect(store().floors.map((f) => [f.name, f.sortOrder, f.isActive])).toContainEqual([
      "Terrace",
      0,
      true,
    ]);
    expect(store().tables.find((t) => t.id === a.id)).toMatchObject({
      seats: 4,
      floorId: floor.id,
    });
    expect(store().getTableStatus(a.id)).toBe("dine-in");
    expect(store().getTableStatus("nowhere")).toBe("available");
  });

  it("a null order stores an empty link; no order argument leaves the link", async () => {
    const t = await store().addTable({ label: "B" });
    store().setTableStatus(t.id, "dine-in", "order000000001");
    await until(async () => (await admin.collection("tables").getOne(t.id)).status === "occupied");
    store().setTableStatus(t.id, "cleaning");
    await until(async () => (await admin.collection("tables").getOne(t.id)).status === "cleaning");
    expect((await admin.collection("tables").getOne(t.id)).order_id).toBe("order000000001");
    store().setTableStatus(t.id, "available", null);
    await until(async () => (await admin.collection("tables").getOne(t.id)).order_id === "");
  });

  it.each([
    [false, "does nothing", "dine-in", "o-stays-on-a"],
    [true, "moves the order, frees A and keeps B occupied, linked to it", "available", "moved"],
  ])("a move onto an occupied table with sharing %s %s", async (sharing, _, sourceAfter, link) => {
    useSettingsStore.setState({ enableTableSharing: sharing });
    const a = await store().addTable({ label: `A${sharing}` });
    const b = await store().addTable({ label: `B${sharing}` });
    const mine = await ordersApi.create({
      sourceType: "POS",
      tableId: a.id,
      tableName: a.label,
    });
    const theirs = await ordersApi.create({
      sourceType: "POS",
      tableId: b.id,
      tableName: b.label,
    });
    await admin.collection("tables").update(a.id, { status: "occupied", order_id: mine.id });
    await admin.collection("tables").update(b.id, { status: "occupied", order_id: theirs.id });
    await store().syncTables();

    await store().swapTable(a.id, b.id, mine.id);

    const [ra, rb, order] = await Promise.all([
      admin.collection("tables").getOne(a.id),
      admin.collection("tables").getOne(b.id),
      ordersApi.getById(mine.id),
    ]);
    expect(store().getTableStatus(a.id)).toBe(sourceAfter);
    if (link === "moved") {
      expect([ra.status, ra.order_id]).toEqual(["available", ""]);
      expect([rb.status, rb.order_id]).toEqual(["occupied", mine.id]);
      expect([order.tableId, order.tableName]).toEqual([b.id, b.label]);
      expect(order.updatedBy).toBe(`Boss:${store().clientId}:move-table`);
    } else {
      expect([ra.order_id, rb.order_id, order.tableId]).toEqual([mine.id, theirs.id, a.id]);
    }
  });

  it("a move the server refuses writes none of it, and the plan is read again", async () => {
    const a = await store().addTable({ label: "Src" });
    const b = await store().addTable({ label: "Dst" });
    const order = await ordersApi.create({
      sourceType: "POS",
      tableId: a.id,
      tableName: "Src",
    });
    await store().syncTables();
    await admin.collection("tables").delete(b.id);
    await store().swapTable(a.id, b.id, order.id);
    expect((await ordersApi.getById(order.id)).tableId).toBe(a.id);
    expect(store().tables.some((t) => t.id === b.id)).toBe(false);
  });

  it("deleting a floor drops its tables from the plan but keeps them on the server", async () => {
    const floor = await store().addFloor({ name: "Cellar" });
    const t = await store().addTable({ label: "C1", floorId: floor.id });
    await store().deleteFloor(floor.id);
    expect(store().tables.some((x) => x.id === t.id)).toBe(false);
    const kept = await admin.collection("tables").getOne(t.id);
    expect(kept.floor_id).toBe("");
  });

  it("a failed edit still shows the edited values", async () => {
    const t = await store().addTable({ label: "D1" });
    await admin.collection("tables").delete(t.id);
    await store().updateTable(t.id, { label: "D2", seats: 6 });
    expect(store().tables.find((x) => x.id === t.id)).toMatchObject({
      label: "D2",
      seats: 6,
    });
  });

  it("another terminal's status change reaches the plan; creates wait for the next load", async () => {
    const t = await store().addTable({ label: "E1" });
    const stop = await store().subscribeToTableUpdates();
    try {
      await waiter.collection("tables").update(t.id, { status: "occupied", order_id: "abc" });
      await until(() => store().getTableStatus(t.id) === "dine-in");
      expect(store().tables.find((x) => x.id === t.id)?.orderId).toBe("abc");
      const fresh = await admin.collection("tables").create({ name: "E2" });
      await waiter.collection("tables").update(t.id, { status: "cleaning" });
      await until(() => store().getTableStatus(t.id) === "cleaning");
      expect(store().tables.some((x) => x.id === fresh.id)).toBe(false);
    } finally {
      stop();
      pb.realtime.unsubscribe();
    }
  });
});

describe("table rights", () => {
  it("a waiter sets service fields but not the plan; the kitchen sets neither", async () => {
    const t = await admin.collection("tables").create({ name: "R1", capacity: 2 });
    await waiter.collection("tables").update(t.id, { status: "occupied", guest_name: "Ann" });
    for (const body of [
      { name: "Renamed" },
      { capacity: 8 },
      { status: "reserved", position_x: 5 },
    ])
      expect([400, 403, 404]).toContain(
        (await failure(waiter.collection("tables").update(t.id, body))).status,
      );
    expect([400, 403, 404]).toContain(
      (await failure(kitchen.collection("tables").update(t.id, { status: "available" }))).status,
    );
    expect([400, 403]).toContain(
      (await failure(waiter.collection("floors").create({ name: "Roof" }))).status,
    );
    const stored = await admin.collection("tables").getOne(t.id);
    expect([stored.name, stored.capacity, stored.status]).toEqual(["R1", 2, "occupied"]);
    expect((await kitchen.collection("tables").getFullList()).length).toBeGreaterThan(0);
  });
});
