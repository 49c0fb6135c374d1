import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import PocketBase from "pocketbase";
import { client, failure, newMember, startServer, type TestServer } from "./server";

let server: TestServer;
let admin: PocketBase;
let member: PocketBase;
let id: string;

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  member = await newMember(server, admin, "till@quenzo.test");
  id = (await member.collection("settings").getFullList())[0].id;
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("the settings record", () => {
  it("exists once from the first start, readable by members only", async () => {
    const records = await member.collection("settings").getFullList();
    expect(records).toHaveLength(1);
    expect(records[0]).toMatchObject({
      restaurantName: "Tarvellin",
      currencySymbol: "DA",
    });
    expect(await client(server).collection("settings").getFullList()).toHaveLength(0);
    expect((await failure(member.collection("settings").create({}))).status).toBe(403);
    expect((await failure(member.collection("settings").delete(id))).status).toBe(403);
  });

  it("lets every member write the operational fields", async () => {
    const out = await member.collection("settings").update(id, { posViewMode: "list" });
    expect(out).toMatchObject({ posViewMode: "list" });
  });

  it("keeps the kiosk configuration to members who manage the kiosk, up to 10 MiB", async () => {
    const refused = await failure(
      member.collection("settings").update(id, { kioskSettings: { theme: "dark" } }),
    );
    expect(refused.status).toBe(403);
    expect(Object.keys(refused.response.data)).toEqual(["kioskSettings"]);

    const kiosk = await newMember(server, admin, "kiosk@quenzo.test", {
      role: "cashier",
      role_key: "cashier",
      permission_overrides: { grant: ["kiosk.manage"] },
    });
    const out = await kiosk.collection("settings").update(id, {
      kioskSettings: { theme: "dark", compactCart: true },
    });
    expect(out.kioskSettings).toEqual({ theme: "dark", compactCart: true });

    const picture = "x".repeat(10 * 1024 * 1024);
    const big = await failure(
      kiosk.collection("settings").update(id, {
        kioskSettings: { attractMode: { slides: [{ imageUrl: picture }] } },
      }),
    );
    expect(big.status).toBe(400);
    expect(Object.keys(big.response.data)).toEqual(["kioskSettings"]);
    expect((await admin.collection("settings").getOne(id)).kioskSettings).toEqual({
      theme: "dark",
      compactCart: true,
    });
  });

  it("merges kiosk keys saved by two terminals at one moment, under the kiosk right", async () => {
    const keys = (pb: PocketBase, k: Record<string, unknown>) =>
      pb.send("/api/settings/kiosk-keys", {
        method: "POST",
        body: { keys: k },
      });
    const refused = await failure(keys(member, { theme: "light" }));
    expect(refused.status).toBe(403);
    const kiosk = await newMember(server, admin, "kiosk2@quenzo.test", {
      role: "cashier",
      role_key: "cashier",
      permission_overrides: { grant: ["kiosk.manage"] },
    });
    const office = await newMember(server, admin, "office@quenzo.test", {
      role: "cashier",
      role_key: "cashier",
      permission_overrides: { grant: ["kiosk.manage"] },
    });
    await admin.collection("settings").update(id, { kioskSettings: { theme: "dark" } });
    await Promise.all([keys(kiosk, { itemsPerRow: 4 }), keys(office, { compactCart: false })]);
    expect((await admin.collection("settings").getOne(id)).kioskSettings).toEqual({
      theme: "dark",
      itemsPerRow: 4,
      compactCart: false,
    });
    await keys(kiosk, { compactCart: null });
    expect((await admin.collection("settings").getOne(id)).kioskSettings).toEqual({
      theme: "dark",
      itemsPerRow: 4,
    });
    expect((await failure(keys(kiosk, ["x"] as never))).status).toBe(400);
  });

  it.each([
    ["identity", { restaurantName: "Elsewhere" }, "restaurantName"],
    ["configuration", { showTipsOption: true }, "showTipsOption"],
    ["retail switch", { erpEnabled: true }, "erpEnabled"],
    ["activation date", { erpActivatedAt: "2020-01-01 00:00:00.000Z" }, "erpActivatedAt"],
    ["order counters", { orderCounters: { POS: { date: "261215", seq: 4 } } }, "orderCounters"],
  ])("refuses a member's %s change without the right, naming the field", async (_, body, field) => {
    const err = await failure(member.collection("settings").update(id, body));
    expect(err.status).toBe(403);
    expect(Object.keys(err.response.data)).toEqual([field]);
    const stored = await admin.collection("settings").getOne(id);
    expect(stored[field]).not.toEqual((body as Record<string, unknown>)[field]);
  });

  it("lets a member send back unchanged configuration fields with an operational change", async () => {
    const stored = await member.collection("settings").getOne(id);
    const out = await member.collection("settings").update(id, {
      restaurantName: stored.restaurantName,
      posViewMode: "grid",
    });
    expect(out.posViewMode).toBe("grid");
  });

  it("lets a member holding the configuration rights change identity and configuration", async () => {
    const owner = await newMember(server, admin, "owner@quenzo.test", {
      role: "admin",
    });
    const out = await owner.collection("settings").update(id, {
      restaurantName: "Chez Nous",
      showTipsOption: true,
    });
    expect(out).toMatchObject({
      restaurantName: "Chez Nous",
      showTipsOption: true,
    });
    const err = await failure(
      owner.collection("settings").update(id, { erpActivatedAt: "2020-01-01 00:00:00.000Z" }),
    );
    expect(err.status).toBe(403);
  });

  it("answers an unknown field with 400 naming it", async () => {
    const err = await failure(admin.collection("settings").update(id, { noSuchSetting: 1 }));
    expect(err.status).toBe(400);
    expect(err.response.data.noSuchSetting.code).toBe("validation_unknown_field");
  });

  it("records the first activation of the retail area and keeps it", async () => {
    expect((await admin.collection("settings").getOne(id)).erpActivatedAt).toBe("");
    const first = await admin.collection("settings").update(id, { erpEnabled: true });
    expect(first.erpActivatedAt).toMatch(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}Z$/);
    await admin.collection("settings").update(id, { erpEnabled: false });
    const again = await admin.collection("settings").update(id, {
      erpEnabled: true,
      erpActivatedAt: "2031-01-01 00:00:00.000Z",
    });
    expect(again.erpActivatedAt).toBe(first.erpActivatedAt);
  });
});

describe("the restaurant logo", () => {
  // A 1x1 PNG.
  const PNG = Buffer.from(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg==",
    "base64",
  );
  const logo = () => new File([PNG], "logo.png", { type: "image/png" });
  const storedFiles = () => {
    const folder = join(server.dir, "storage", "pbc_settings", id);
    return existsSync(folder) ? readdirSync(folder).filter((n) => !n.startsWith("thumbs_")) : [];
  };
  let owner: PocketBase;

  beforeAll(async () => {
    owner = await newMember(server, admin, "logo-owner@quenzo.test", {
      role: "admin",
    });
  });

  it("refuses a member's upload without the company right and stores no file", async () => {
    const before = await admin.collection("settings").getOne(id);
    const filesBefore = storedFiles();
    const err = await failure(
      member.collection("settings").update(id, { restaurantLogoUrl: logo() }),
    );
    expect(err.status).toBe(403);
    expect(Object.keys(err.response.data)).toEqual(["restaurantLogoUrl"]);
    expect((await admin.collection("settings").getOne(id)).restaurantLogoUrl).toBe(
      before.restaurantLogoUrl,
    );
    expect(storedFiles()).toEqual(filesBefore);
  });

  it("lets a member holding the right upload the logo, and serves it", async () => {
    const out = await owner.collection("settings").update(id, { restaurantLogoUrl: logo() });
    expect(out.restaurantLogoUrl).toMatch(/^logo_[a-z0-9]{10}\.png$/);
    expect(storedFiles()).toEqual([out.restaurantLogoUrl]);
    const res = await fetch(owner.files.getURL(out, out.restaurantLogoUrl));
    expect(Buffer.from(await res.arrayBuffer()).equals(PNG)).toBe(true);
  });

  it.each([
    ["replace", () => ({ restaurantLogoUrl: logo() })],
    ["remove", () => ({ restaurantLogoUrl: null })],
    ["remove by name", (name: string) => ({ "restaurantLogoUrl-": [name] })],
  ])("refuses a member's %s of the logo and keeps the stored one", async (_, body) => {
    const stored = (await admin.collection("settings").getOne(id)).restaurantLogoUrl;
    expect(stored).not.toBe("");
    const err = await failure(member.collection("settings").update(id, body(stored)));
    expect(err.status).toBe(403);
    expect((await admin.collection("settings").getOne(id)).restaurantLogoUrl).toBe(stored);
    expect(storedFiles()).toEqual([stored]);
  });

  it("lets a member holding the right replace and remove the logo, dropping the old file", async () => {
    const first = (await admin.collection("settings").getOne(id)).restaurantLogoUrl;
    const replaced = await owner.collection("settings").update(id, { restaurantLogoUrl: logo() });
    expect(replaced.restaurantLogoUrl).not.toBe(first);
    expect(storedFiles()).toEqual([replaced.restaurantLogoUrl]);
    const removed = await owner.collection("settings").update(id, { restaurantLogoUrl: null });
    expect(removed.restaurantLogoUrl).toBe("");
    expect(storedFiles()).toEqual([]);
  });
});

describe("catalogue and printing records", () => {
  it("keeps station codes unique regardless of case", async () => {
    await admin.collection("kitchen_stations").create({ name: "Grill", code: "GRL" });
    const err = await failure(
      admin.collection("kitchen_stations").create({ name: "Grill 2", code: "grl" }),
    );
    expect(err.status).toBe(400);
  });

  it("leaves a product's availability empty when none is given", async () => {
    const p = await admin.collection("products").create({ name: "Tea", price: 2, is_active: true });
    expect(p.availability).toBe("");
  });

  it("lets members read but not write the catalogue", async () => {
    await member.collection("categories").getFullList();
    expect((await failure(member.collection("categories").create({ name: "X" }))).status).toBe(400);
  });
});
