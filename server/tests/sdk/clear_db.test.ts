import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { spawnSync } from "node:child_process";
import { existsSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { newMember, post, startServer, type TestServer } from "./server";

// Clearing chosen business data: refused without the right, the word or the PIN; the preview's
// counts are what the execute deletes; nothing is half-deleted.
let server: TestServer;
let admin: PocketBase;
let owner: PocketBase;
let manager: PocketBase;

const PIN = "2468";
const ALL = [
  "orders",
  "held_orders",
  "customers",
  "products",
  "inventory",
  "reservations",
  "cash",
  "reports",
  "expenses",
  "promotions",
  "audit_logs",
  "staff",
  "tables",
  "kiosk",
];

const count = async (collection: string) =>
  (await admin.collection(collection).getList(1, 1)).totalItems;

const preview = (categories: string[] = ALL) =>
  post(owner, "/api/admin/clear-db/preview", { categories });

const execute = (pb: PocketBase, body: Record<string, unknown>) =>
  post(pb, "/api/admin/clear-db/execute", {
    backup: false,
    confirm: "CLEAR",
    ...body,
  });

/** Runs SQL on the served database from beside the server, as a fault would strike. */
function sql(text: string) {
  const run = spawnSync("sqlite3", [join(server.dir, "data.db"), text]);
  if (run.status !== 0) throw new Error("sqlite3: " + run.stderr);
}

let customerId = "";

async function seed() {
  const c = await admin.collection("customers").create({ name: "Nadia", phone: "0550" });
  customerId = c.id;
  const done = await admin
    .collection("orders")
    .create({ status: "completed", total: 10, customer_id: c.id });
  const held = await admin.collection("orders").create({ status: "pending", total: 20 });
  await admin.collection("payments").create({ order_id: done.id, amount: 10, method: "cash" });
  await admin.collection("payments").create({ order_id: held.id, amount: 5, method: "cash" });
  await admin.collection("cash_registers").create({ name: "Till" });
  await admin.collection("kiosk_orders").create({});
  await admin.collection("products").create({ name: "Soup", price: 4 });
}

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  owner = await newMember(server, admin, "owner@quenzo.test", {
    name: "Owner",
    role: "custom",
    role_key: "owner",
  });
  await post(owner, "/api/cash-drawer/set-pin", { pin: PIN });
  manager = await newMember(server, admin, "manager@quenzo.test", {
    name: "Manager",
    role: "manager",
    role_key: "manager",
  });
  await admin.collection("settings_printers").create({ name: "Front" });
  await admin.collection("kitchen_stations").create({ name: "Hot", code: "hot" });
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

beforeEach(async () => {
  // Each case starts from the same few rows.
  await execute(owner, { categories: ALL, pin: PIN });
  await seed();
});

describe("clearing the database", () => {
  it("refuses without the right, an unknown category, the word or the PIN", async () => {
    for (const path of ["preview", "execute"]) {
      const refused = await post(manager, `/api/admin/clear-db/${path}`, {
        categories: ["orders"],
        confirm: "CLEAR",
      });
      expect([path, refused.status, refused.body.error]).toEqual([path, 403, "admin_only"]);
    }
    const cases: [Record<string, unknown>, number, string][] = [
      [{ categories: ["orders", "sales"] }, 400, "unknown_category"],
      [{ categories: ["orders"], preset: "everything" }, 400, "unknown_preset"],
      [{ categories: [] }, 400, "nothing_selected"],
      [{ categories: ["orders"], confirm: "clear" }, 400, "invalid_confirm"],
      [{ categories: ["orders"], confirm: undefined }, 400, "invalid_confirm"],
      // Sensitive by the server's judgement, whatever the page sends.
      [{ categories: ["customers"] }, 403, "invalid_pin"],
      [{ categories: [], preset: "factory_reset", pin: "1111" }, 403, "invalid_pin"],
    ];
    for (const [body, status, error] of cases) {
      const refused = await execute(owner, body);
      expect([body, refused.status, refused.body.error]).toEqual([body, status, error]);
    }
    expect(await count("orders")).toBe(2);
    expect(await count("customers")).toBe(1);
  });

  it("locks the PIN after five wrong tries", async () => {
    const other = await newMember(server, admin, "owner2@quenzo.test", {
      name: "Second",
      role: "custom",
      role_key: "owner",
    });
    await post(other, "/api/cash-drawer/set-pin", { pin: PIN });
    for (let i = 0; i < 5; i++)
      expect((await execute(other, { categories: ["staff"], pin: "0000" })).body.error).toBe(
        "invalid_pin",
      );
    const locked = await execute(other, { categories: ["staff"], pin: PIN });
    expect(locked.status).toBe(429);
    expect(locked.body).toMatchObject({
      error: "invalid_pin",
      detail: "pin_locked",
    });
  });

  it("clears open shifts with their registers, closed ones with the reports, balance logs with customers", async () => {
    const till = await admin.collection("cash_registers").getFirstListItem('name = "Till"');
    const shift = (
      await post(owner, "/api/cash/sessions/open", {
        registerId: till.id,
        openingBalance: 0,
      })
    ).body.session;
    await post(owner, "/api/cash/sessions/close", {
      sessionId: shift.id,
      countedCash: 0,
    });
    await post(owner, "/api/cash/sessions/open", {
      registerId: till.id,
      openingBalance: 0,
    });
    await post(owner, "/api/customers/balance-delta", {
      customerId,
      delta: 5,
      reason: "Old tab",
    });
    // The register and its open shift; the closed shift; the customer and their log.
    expect((await preview(["cash", "reports", "customers"])).body.counts).toEqual({
      cash: 2,
      reports: 1,
      customers: 2,
    });

    expect((await execute(owner, { categories: ["cash"] })).status).toBe(200);
    const left = await admin.collection("cash_sessions").getFullList();
    expect(left.map((s) => s.id)).toEqual([shift.id]);
    await execute(owner, { categories: ["reports"] });
    expect(await count("cash_sessions")).toBe(0);
    await execute(owner, { categories: ["orders", "customers"], pin: PIN });
    expect(await count("customer_balance_logs")).toBe(0);
  });

  it("deletes what the preview counted, keeps the rest, and writes the audit row", async () => {
    const counted = await preview();
    expect(counted.body.counts).toMatchObject({
      orders: 2,
      held_orders: 2,
      customers: 1,
      products: 1,
      cash: 1,
      kiosk: 1,
      staff: 0,
    });
    expect(Object.keys(counted.body.counts).sort()).toEqual([...ALL].sort());

    const held = await admin.collection("orders").getFirstListItem('status = "pending"');
    const heldPayment = await admin
      .collection("payments")
      .getFirstListItem(`order_id = "${held.id}"`);
    const sales = await preview(["orders", "reports"]);
    const done = await execute(owner, { categories: ["orders", "reports"] });
    expect(done.status).toBe(200);
    expect(done.body.total).toBe(sales.body.total);
    expect(done.body.total).toBe(2);
    // The held order and its payment stay as they were; so does everything not chosen.
    expect(await admin.collection("orders").getFullList()).toEqual([held]);
    expect(await admin.collection("payments").getFullList()).toEqual([heldPayment]);
    expect(await count("customers")).toBe(1);
    expect(await count("cash_registers")).toBe(1);
    expect(done.body.backupName).toBeUndefined();

    const logs = await owner.collection("admin_audit_logs").getFullList({ sort: "-created" });
    expect(logs[0]).toMatchObject({
      action: "clear_db",
      categories: ["orders", "reports"],
      counts: { orders: 2, reports: 0 },
      total: 2,
      backup: "",
    });
    expect(logs[0].actor).toBe(owner.authStore.record!.id);
    expect((await post(manager, "/api/collections/admin_audit_logs/records", {})).status).not.toBe(
      200,
    );
    expect((await manager.collection("admin_audit_logs").getList(1, 1)).totalItems).toBe(0);
  });

  it("clears everything with the PIN and keeps users, settings, printers and stations", async () => {
    const before = {
      users: await count("users"),
      settings: await count("settings"),
      printers: await count("settings_printers"),
      stations: await count("kitchen_stations"),
    };
    const counted = await preview();
    const done = await execute(owner, {
      categories: ALL,
      preset: "factory_reset",
      pin: PIN,
    });
    expect(done.status).toBe(200);
    expect(done.body.total).toBe(counted.body.total);
    for (const c of ["orders", "payments", "customers", "products", "kiosk_orders"])
      expect([c, await count(c)]).toEqual([c, 0]);
    expect({
      users: await count("users"),
      settings: await count("settings"),
      printers: await count("settings_printers"),
      stations: await count("kitchen_stations"),
    }).toEqual(before);
  });

  it("empties a kept record's relation to a cleared one", async () => {
    const done = await execute(owner, { categories: ["customers"], pin: PIN });
    expect(done.status).toBe(200);
    const kept = await admin.collection("orders").getFirstListItem('status = "completed"');
    expect(kept.customer_id).toBe("");
    expect(customerId).not.toBe("");
  });

  it("takes the backup first and answers its name", async () => {
    const done = await execute(owner, {
      categories: ["kiosk"],
      backup: true,
    });
    expect(done.status).toBe(200);
    expect(done.body.backupName).toMatch(/\S/);
    expect(done.body.backup).toMatchObject({
      backupFile: done.body.backupName,
      pbVersion: expect.any(String),
    });
    expect(existsSync(join(server.dir, "backups", done.body.backupName))).toBe(true);
    const logs = await owner.collection("admin_audit_logs").getFullList({ sort: "-created" });
    expect(logs[0].backup).toBe(done.body.backupName);
  });

  it("deletes nothing when the backup fails", async () => {
    const backups = join(server.dir, "backups");
    rmSync(backups, { recursive: true, force: true });
    writeFileSync(backups, "not a folder");
    try {
      const failed = await execute(owner, {
        categories: ["orders"],
        backup: true,
      });
      expect(failed.status).toBe(500);
      expect(failed.body.error).toBe("backup_failed");
      expect(failed.body.detail).toMatch(/\S/);
      expect(await count("orders")).toBe(2);
    } finally {
      rmSync(backups, { force: true });
    }
  });

  it("deletes nothing when a delete fails mid-way", async () => {
    const logs = await count("admin_audit_logs");
    sql(
      "CREATE TRIGGER forced_failure BEFORE DELETE ON kiosk_orders " +
        "BEGIN SELECT RAISE(ABORT, 'forced failure'); END;",
    );
    try {
      const failed = await execute(owner, { categories: ["orders", "kiosk"] });
      expect(failed.status).toBe(500);
      expect(failed.body).toMatchObject({ error: "clear_failed" });
      expect(failed.body.detail).toContain("forced failure");
    } finally {
      sql("DROP TRIGGER forced_failure;");
    }
    expect(await count("orders")).toBe(2);
    expect(await count("payments")).toBe(2);
    expect(await count("kiosk_orders")).toBe(1);
    expect(await count("admin_audit_logs")).toBe(logs);
  });

  it("ends the other terminals' realtime streams after the commit", async () => {
    let disconnected = false;
    await manager.collection("orders").subscribe("*", () => {});
    manager.realtime.onDisconnect = () => {
      disconnected = true;
    };
    expect((await execute(owner, { categories: ["kiosk"] })).status).toBe(200);
    for (let i = 0; i < 50 && !disconnected; i++) await new Promise((ok) => setTimeout(ok, 50));
    expect(disconnected).toBe(true);
    await manager.collection("orders").unsubscribe();
  });
});
