import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { newMember, post, startServer, type TestServer } from "./server";

// The manual drawer opening: the caller's own PIN, one log row per request, refusals included.
let server: TestServer;
let admin: PocketBase;
let cashier: PocketBase;

const role = (name: string, role_key: string) => ({
  name,
  role: "custom",
  role_key,
});
const open = (pb: PocketBase, pin: string) =>
  post(pb, "/api/cash-drawer/open-request", {
    pin,
    reason: "change",
    cashRegister: "Main",
  });
const rows = (user: string) =>
  admin
    .collection("drawer_open_logs")
    .getFullList({ filter: `user = "${user}"`, sort: "-created,-id" });

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  cashier = await newMember(server, admin, "cashier@quenzo.test", role("Carla", "cashier"));
  await post(cashier, "/api/cash-drawer/set-pin", { pin: "4321" });
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("open-request and finalize", () => {
  it("accepts the caller's own PIN as a pending row that finalize closes once", async () => {
    const out = await open(cashier, "4321");
    expect(out.status).toBe(200);
    const row = await admin.collection("drawer_open_logs").getOne(out.body.logId);
    expect(row).toMatchObject({
      user: cashier.authStore.record!.id,
      user_name: "Carla",
      cash_register: "Main",
      reason: "change",
      result: "pending",
      source: "manual_pin",
    });
    expect(
      await post(cashier, "/api/cash-drawer/finalize", {
        logId: row.id,
        success: true,
      }),
    ).toMatchObject({ status: 200 });
    expect((await admin.collection("drawer_open_logs").getOne(row.id)).result).toBe("success");
    const again = await post(cashier, "/api/cash-drawer/finalize", {
      logId: row.id,
      success: true,
    });
    expect(again).toMatchObject({
      status: 409,
      body: { error: "not_pending" },
    });
  });

  it("records a failed pulse, and refuses another member's row", async () => {
    const other = await newMember(server, admin, "other@quenzo.test", role("Oscar", "cashier"));
    const { body } = await open(cashier, "4321");
    expect(
      await post(other, "/api/cash-drawer/finalize", {
        logId: body.logId,
        success: true,
      }),
    ).toMatchObject({
      status: 409,
      body: { error: "not_pending" },
    });
    await post(cashier, "/api/cash-drawer/finalize", {
      logId: body.logId,
      success: false,
      error: "no paper",
    });
    expect(await admin.collection("drawer_open_logs").getOne(body.logId)).toMatchObject({
      result: "hardware_error",
      error_message: "no paper",
    });
    expect((await post(cashier, "/api/cash-drawer/finalize", { success: true })).status).toBe(400);
  });

  it("logs each refusal by a write of its own", async () => {
    const kitchen = await newMember(server, admin, "kitchen@quenzo.test", role("Kim", "kitchen"));
    expect(await open(kitchen, "1111")).toMatchObject({
      status: 403,
      body: { error: "denied_permission" },
    });
    expect((await rows(kitchen.authStore.record!.id))[0].result).toBe("denied_permission");

    const fresh = await newMember(server, admin, "fresh@quenzo.test", role("Fay", "cashier"));
    expect(await open(fresh, "1111")).toMatchObject({
      status: 403,
      body: { error: "no_pin_configured" },
    });
    expect((await rows(fresh.authStore.record!.id))[0].result).toBe("denied_pin");

    expect(await open(cashier, "0000")).toMatchObject({
      status: 403,
      body: { error: "invalid_pin" },
    });
    expect((await rows(cashier.authStore.record!.id))[0]).toMatchObject({
      result: "denied_pin",
      error_message: "invalid_pin",
    });
  });

  it("locks the PIN after five wrong ones", async () => {
    const locked = await newMember(server, admin, "locked@quenzo.test", role("Lou", "cashier"));
    await post(locked, "/api/cash-drawer/set-pin", { pin: "5678" });
    const codes: string[] = [];
    for (let i = 0; i < 5; i++) codes.push((await open(locked, "0000")).body.error);
    expect(codes.at(-1)).toBe("pin_locked");
    expect(await open(locked, "5678")).toMatchObject({
      status: 429,
      body: { error: "pin_locked" },
    });
  });

  it("shows the log to holders of cash.view or printing.config.edit only", async () => {
    expect(await cashier.collection("drawer_open_logs").getFullList()).toHaveLength(0);
    const manager = await newMember(server, admin, "manager@quenzo.test", role("Max", "manager"));
    expect((await manager.collection("drawer_open_logs").getFullList()).length).toBeGreaterThan(0);
    const setup = await newMember(server, admin, "setup@quenzo.test", {
      ...role("Sam", "cashier"),
      permission_overrides: { grant: ["printing.config.edit"] },
    });
    expect((await setup.collection("drawer_open_logs").getFullList()).length).toBeGreaterThan(0);
  });
});

describe("test pulses from the settings", () => {
  it("logs a test without a PIN for a member who sets up the printing", async () => {
    const tester = await newMember(server, admin, "tester@quenzo.test", {
      ...role("Tess", "cashier"),
      permission_overrides: { grant: ["printing.config.edit"] },
    });
    const out = await post(tester, "/api/cash-drawer/open-request", {
      source: "test",
      cashRegister: "Main",
    });
    expect(out.status).toBe(200);
    expect(await admin.collection("drawer_open_logs").getOne(out.body.logId)).toMatchObject({
      source: "test",
      result: "pending",
      user_name: "Tess",
    });
    await post(tester, "/api/cash-drawer/finalize", { logId: out.body.logId, success: true });
    expect((await admin.collection("drawer_open_logs").getOne(out.body.logId)).result).toBe(
      "success",
    );
  });

  it.each([
    ["opens drawers but sets up no printing", "cid@quenzo.test", role("Cid", "cashier")],
    [
      "sets up printing but opens no drawer",
      "ada@quenzo.test",
      { ...role("Ada", "kitchen"), permission_overrides: { grant: ["printing.config.edit"] } },
    ],
  ])("refuses a member who %s, and logs the refusal", async (_, email, fields) => {
    const pb = await newMember(server, admin, email, fields);
    expect(await post(pb, "/api/cash-drawer/open-request", { source: "test" })).toMatchObject({
      status: 403,
      body: { error: "denied_permission" },
    });
    expect((await rows(pb.authStore.record!.id))[0]).toMatchObject({
      source: "test",
      result: "denied_permission",
    });
  });
});
