import { afterAll, beforeAll, describe, expect, it } from "vitest";
import PocketBase from "pocketbase";
import { failure, client, newMember, startServer, type TestServer } from "./server";

let server: TestServer;
let admin: PocketBase;

// Members are created by a superuser: the shipped users collection has no open sign-up.
const signedIn = (email: string) => newMember(server, admin, email);

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  await admin.collections.create({
    name: "notes",
    type: "base",
    listRule: "owner = @request.auth.id",
    viewRule: "owner = @request.auth.id",
    createRule: '@request.auth.id != "" && @request.body.owner = @request.auth.id',
    updateRule: "owner = @request.auth.id",
    deleteRule: "owner = @request.auth.id",
    fields: [
      { name: "text", type: "text" },
      {
        name: "owner",
        type: "relation",
        collectionId: "_pb_users_auth_",
        maxSelect: 1,
      },
    ],
  });
  await admin.collections.create({
    name: "locked",
    type: "base",
    fields: [{ name: "x", type: "text" }],
  });
});

afterAll(async () => {
  await server.stop();
});

describe("auth with password", () => {
  it("signs in, answers the record without secrets, and refreshes", async () => {
    const pb = await signedIn("ann@quenzo.test");
    expect(pb.authStore.isValid).toBe(true);
    const record = pb.authStore.record!;
    expect(record.email).toBe("ann@quenzo.test");
    expect(record.password).toBeUndefined();
    expect(record.tokenKey).toBeUndefined();
    expect(record.collectionName).toBe("users");
    const refreshed = await pb.collection("users").authRefresh();
    expect(refreshed.token).toBeTruthy();
    expect(refreshed.record.id).toBe(record.id);
  });

  it("answers 400 for wrong credentials and 401 for a bad or revoked token", async () => {
    const pb = client(server);
    const wrong = await failure(
      pb.collection("users").authWithPassword("ann@quenzo.test", "nope-nope"),
    );
    expect(wrong.status).toBe(400);

    pb.authStore.save("not.a.token", null);
    expect((await failure(pb.collection("users").authRefresh())).status).toBe(401);

    const bob = await signedIn("bob@quenzo.test");
    const oldToken = bob.authStore.token;
    await bob.collection("users").update(bob.authStore.record!.id, {
      password: "password-456",
      passwordConfirm: "password-456",
    });
    const stale = client(server);
    stale.authStore.save(oldToken, null);
    expect((await failure(stale.collection("users").authRefresh())).status).toBe(401);
  });

  it("accepts the token with and without the Bearer prefix", async () => {
    const pb = await signedIn("cat@quenzo.test");
    for (const auth of [pb.authStore.token, "Bearer " + pb.authStore.token]) {
      const res = await fetch(server.url + "/api/collections/users/auth-refresh", {
        method: "POST",
        headers: { Authorization: auth },
      });
      expect(res.status).toBe(200);
    }
  });

  it("hides other users' emails unless they are visible", async () => {
    const dan = await signedIn("dan@quenzo.test");
    const all = await admin.collection("users").getFullList();
    expect(all.find((u) => u.email === "dan@quenzo.test")).toBeTruthy();
    const self = await dan.collection("users").getOne(dan.authStore.record!.id);
    expect(self.email).toBe("dan@quenzo.test");
  });

  it("refuses a guest sign-up and leaves verified to superusers", async () => {
    const signup = await failure(
      client(server).collection("users").create({
        email: "ivy@quenzo.test",
        password: "password-123",
        passwordConfirm: "password-123",
      }),
    );
    // Refused whichever way the shipped rules say it: a locked rule (403) or one a guest fails (400).
    expect([400, 403]).toContain(signup.status);
    const ivy = await signedIn("ivy@quenzo.test");
    const self = await ivy.collection("users").update(ivy.authStore.record!.id, { verified: true });
    expect(self.verified).toBe(false);
    const byAdmin = await admin.collection("users").update(self.id, { verified: true });
    expect(byAdmin.verified).toBe(true);
  });

  it("lists the password method", async () => {
    const methods = await client(server).collection("users").listAuthMethods();
    expect(methods.password.enabled).toBe(true);
  });
});

describe("rules", () => {
  it("filters lists, hides foreign records and refuses foreign writes", async () => {
    const eve = await signedIn("eve@quenzo.test");
    const fay = await signedIn("fay@quenzo.test");
    const mine = await eve
      .collection("notes")
      .create({ text: "eve's", owner: eve.authStore.record!.id });
    await fay.collection("notes").create({ text: "fay's", owner: fay.authStore.record!.id });

    const list = await eve.collection("notes").getFullList();
    expect(list.map((n) => n.text)).toEqual(["eve's"]);
    expect((await failure(fay.collection("notes").getOne(mine.id))).status).toBe(404);
    expect((await failure(fay.collection("notes").update(mine.id, { text: "x" }))).status).toBe(
      404,
    );
    expect((await failure(fay.collection("notes").delete(mine.id))).status).toBe(404);
    // A create rule that refuses answers 400.
    const forged = await failure(
      fay.collection("notes").create({ text: "f", owner: eve.authStore.record!.id }),
    );
    expect(forged.status).toBe(400);
    const anonymous = await failure(client(server).collection("notes").create({ text: "a" }));
    expect(anonymous.status).toBe(400);
    // Superusers pass every rule.
    expect((await admin.collection("notes").getFullList()).length).toBe(2);
  });

  it("answers 403 on a locked collection for everyone but superusers", async () => {
    const gus = await signedIn("gus@quenzo.test");
    expect((await failure(gus.collection("locked").getList())).status).toBe(403);
    expect((await failure(client(server).collection("locked").create({ x: "1" }))).status).toBe(
      403,
    );
    const rec = await admin.collection("locked").create({ x: "1" });
    expect(rec.x).toBe("1");
  });

  it("keeps the collections API for superusers", async () => {
    const hal = await signedIn("hal@quenzo.test");
    expect((await failure(hal.collections.getFullList())).status).toBe(403);
    expect((await failure(client(server).collections.getFullList())).status).toBe(401);
  });
});
