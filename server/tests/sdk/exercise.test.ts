import { afterAll, beforeAll, describe, expect, it } from "vitest";
import PocketBase from "pocketbase";
import { failure, post, signIn as signInMember, startServer, type TestServer } from "./server";

let server: TestServer;
let admin: PocketBase;
let owner: PocketBase;
let ownerId: string;

const OWNER = { email: "owner@quenzo.test", password: "owner-password-1" };

const signIn = () => signInMember(server, OWNER.email, OWNER.password);

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  ownerId = (
    await admin.collection("users").create({
      ...OWNER,
      passwordConfirm: OWNER.password,
      name: "Owner",
      role: "admin",
      role_key: "owner",
      is_active: true,
    })
  ).id;
  await post(admin, "/api/cash-drawer/set-pin", {
    userId: ownerId,
    pin: "4321",
  });
  await admin.collections.create({
    name: "notes",
    listRule: "",
    viewRule: "",
    createRule: "",
    fields: [{ name: "text", type: "text" }],
  });
  owner = await signIn();
});

afterAll(async () => {
  await server.stop();
});

describe("fiscal exercise", () => {
  it("starts with the seeded active exercise and rolls it over", async () => {
    const fresh = await owner.collection("exercises").getFullList();
    expect(fresh.map((e) => e.status)).toEqual(["active"]);

    const preview = await post(owner, "/api/admin/exercise/preview");
    expect(preview.status).toBe(200);
    expect(preview.body).toMatchObject({
      activeId: fresh[0].id,
      preflight: { ok: true, heldOrders: 0, openSessions: 0 },
      total: 0,
    });
    expect(preview.body.activeName).toMatch(/^\d{4}$/);

    // Written only by the rollover route.
    expect((await failure(owner.collection("exercises").create({ status: "active" }))).status).toBe(
      403,
    );

    const body = {
      newName: "2027",
      carry: {},
      archiveFile: "/tmp/quenzo-exercise-2026.qbk",
      pin: "4321",
      expectedActiveExerciseId: fresh[0].id,
      confirm: "NEW EXERCISE",
    };
    expect(
      await post(owner, "/api/admin/exercise/rollover", {
        ...body,
        pin: "0000",
      }),
    ).toEqual({
      status: 403,
      body: { error: "invalid_pin" },
    });
    const done = await post(owner, "/api/admin/exercise/rollover", body);
    expect(done.status).toBe(200);
    const all = await owner.collection("exercises").getFullList({ sort: "-created" });
    expect(all.map((e) => [e.name, e.status])).toEqual([
      ["2027", "active"],
      [preview.body.activeName, "archived"],
    ]);
    expect(all[1].archive_file).toBe(body.archiveFile);
    // The same preview cannot close the new exercise.
    expect((await post(owner, "/api/admin/exercise/rollover", body)).body.error).toBe(
      "exercise_changed",
    );
  });

  it("grants the host one restore after a right PIN", async () => {
    const consume = () => post(admin, "/api/admin/backup/restore-grant/consume");
    expect(await consume()).toEqual({
      status: 403,
      body: { error: "restore_not_granted" },
    });
    expect((await post(owner, "/api/admin/backup/verify-pin", { pin: "1234" })).body).toEqual({
      ok: false,
      hasPin: true,
    });
    expect((await post(owner, "/api/admin/backup/verify-pin", { pin: "4321" })).body).toEqual({
      ok: true,
      hasPin: true,
    });
    expect((await post(owner, "/api/admin/backup/restore-grant/consume")).status).toBe(403);
    expect(await consume()).toEqual({
      status: 200,
      body: { memberId: ownerId },
    });
    expect((await consume()).status).toBe(403);
  });

  it("refuses every write while a review is on, and keeps sign-in and reads", async () => {
    expect((await post(owner, "/api/admin/review-mode", { reviewing: true })).status).toBe(403);
    expect(await post(admin, "/api/admin/review-mode", { reviewing: true })).toEqual({
      status: 200,
      body: { reviewing: true },
    });
    try {
      const refused = await failure(owner.collection("notes").create({ text: "typed in review" }));
      expect(refused.status).toBe(403);
      expect(refused.response.error).toBe("review_read_only");
      expect(refused.message).toContain("read-only");
      const batch = owner.createBatch();
      batch.collection("notes").create({ text: "batched" });
      expect((await failure(batch.send())).status).toBe(403);
      expect((await post(owner, "/api/admin/exercise/rollover", {})).body.error).toBe(
        "review_read_only",
      );

      expect(await owner.collection("notes").getFullList()).toEqual([]);
      const again = await signIn();
      await again.collection("users").authRefresh();
      expect((await post(again, "/api/admin/exercise/preview")).status).toBe(200);
      expect((await post(again, "/api/admin/backup/verify-pin", { pin: "4321" })).body.ok).toBe(
        true,
      );
    } finally {
      await post(admin, "/api/admin/review-mode", { reviewing: false });
    }
    expect((await owner.collection("notes").create({ text: "after" })).text).toBe("after");
  });
});
