import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, newMember, startServer, type TestServer } from "./server";

// The one loyalty_settings row: the server counts its version, so overlapping saves from two
// terminals never write one number twice; the page's minimums hold for every caller.
let server: TestServer;
let admin: PocketBase;
let first: PocketBase;
let second: PocketBase;
let id = "";

const role = (role_key: string) => ({
  name: role_key,
  role: "custom",
  role_key,
});

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  first = await newMember(server, admin, "one@quenzo.test", role("owner"));
  second = await newMember(server, admin, "two@quenzo.test", role("owner"));
  id = (await first.collection("loyalty_settings").getFullList())[0].id;
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("loyalty settings", () => {
  it("counts the version on the server, overlapping saves included", async () => {
    const start = (await admin.collection("loyalty_settings").getOne(id)).version;
    // Both send the version they read plus one, as an older page did.
    await Promise.all([
      first.collection("loyalty_settings").update(id, { earn_rate: 2, version: start + 1 }),
      second.collection("loyalty_settings").update(id, { redeem_rate: 3, version: start + 1 }),
    ]);
    const after = await admin.collection("loyalty_settings").getOne(id);
    expect(after.version).toBe(start + 2);
    expect(after).toMatchObject({ earn_rate: 2, redeem_rate: 3 });
    // A version sent from the page is not taken either.
    await first.collection("loyalty_settings").update(id, { version: 1 });
    expect((await admin.collection("loyalty_settings").getOne(id)).version).toBe(start + 3);
  });

  it("refuses values below the page's minimums, creates and deletes", async () => {
    for (const [field, value] of [
      ["earn_rate", -1],
      ["reservation_ttl_minutes", 0],
      ["expiration_days", 0],
    ] as const) {
      const refused = await failure(
        first.collection("loyalty_settings").update(id, { [field]: value }),
      );
      expect([field, refused.status, Object.keys(refused.response.data)]).toEqual([
        field,
        400,
        [field],
      ]);
    }
    expect(
      (await failure(first.collection("loyalty_settings").create({ enabled: true }))).status,
    ).toBe(403);
    expect((await failure(first.collection("loyalty_settings").delete(id))).status).not.toBe(200);
    expect(await first.collection("loyalty_settings").getFullList()).toHaveLength(1);
  });

  it("needs loyalty.settings to change anything", async () => {
    const cashier = await newMember(server, admin, "cashier@quenzo.test", {
      name: "Cashier",
      role: "cashier",
      role_key: "cashier",
    });
    const refused = await failure(
      cashier.collection("loyalty_settings").update(id, { enabled: true }),
    );
    expect([403, 404]).toContain(refused.status);
  });
});
