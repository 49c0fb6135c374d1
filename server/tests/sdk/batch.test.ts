import { afterAll, beforeAll, describe, expect, it } from "vitest";
import PocketBase, { ClientResponseError } from "pocketbase";
import { newMember, startServer, type TestServer } from "./server";

let server: TestServer;
let admin: PocketBase;
let member: PocketBase;

async function failure(p: Promise<unknown>): Promise<ClientResponseError> {
  const e = await p.then(
    () => null,
    (e: unknown) => e,
  );
  expect(e).toBeInstanceOf(ClientResponseError);
  return e as ClientResponseError;
}

async function labels(): Promise<string[]> {
  const all = await admin.collection("lines").getFullList({ sort: "label" });
  return all.map((r) => r.label as string);
}

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  // Members may write lines, but never one labelled "locked".
  await admin.collections.create({
    name: "lines",
    type: "base",
    listRule: "",
    viewRule: "",
    createRule: '@request.auth.id != "" && @request.body.label != "locked"',
    updateRule: '@request.auth.id != ""',
    deleteRule: '@request.auth.id != ""',
    fields: [
      { name: "label", type: "text", required: true },
      { name: "qty", type: "number" },
    ],
  });
  member = await newMember(server, admin, "till@quenzo.test");
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("batch requests", () => {
  it("runs creates, updates, upserts and deletes in order", async () => {
    const old = await admin.collection("lines").create({ label: "old" });
    const kept = await admin.collection("lines").create({ label: "kept" });
    const batch = member.createBatch();
    batch.collection("lines").create({ id: "batchline00001", label: "new" });
    batch.collection("lines").update("batchline00001", { qty: 3 });
    batch.collection("lines").upsert({ id: kept.id, label: "kept2" });
    batch.collection("lines").upsert({ id: "batchline00002", label: "upserted" });
    batch.collection("lines").delete(old.id);
    const out = await batch.send();
    expect(out.map((r) => r.status)).toEqual([200, 200, 200, 200, 204]);
    expect(out[1].body).toMatchObject({ id: "batchline00001", qty: 3 });
    expect(await labels()).toEqual(["kept2", "new", "upserted"]);
    for (const id of [kept.id, "batchline00001", "batchline00002"])
      await admin.collection("lines").delete(id);
  });

  it("rolls back every request when one fails and publishes nothing", async () => {
    const events: string[] = [];
    await admin
      .collection("lines")
      .subscribe("*", (e) => events.push(e.action + ":" + (e.record.label as string)));
    const batch = member.createBatch();
    batch.collection("lines").create({ label: "first" });
    batch.collection("lines").create({ label: "second" });
    batch.collection("lines").create({ label: "locked" }); // refused by the create rule
    const err = await failure(batch.send());
    expect(err.status).toBe(400);
    expect(Object.keys(err.response.data.requests)).toEqual(["2"]);
    expect(await labels()).toEqual([]);

    // A marker written afterwards arrives alone: the refused batch published nothing.
    await admin.collection("lines").create({ label: "marker" });
    const end = Date.now() + 5000;
    while (events.length === 0 && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
    expect(events).toEqual(["create:marker"]);
    await admin.collection("lines").unsubscribe();
    const marker = await admin.collection("lines").getFirstListItem('label = "marker"');
    await admin.collection("lines").delete(marker.id);
  });

  it("publishes a successful batch's events after the commit, in order", async () => {
    const events: string[] = [];
    await admin
      .collection("lines")
      .subscribe("*", (e) => events.push(e.action + ":" + (e.record.label as string)));
    const batch = member.createBatch();
    batch.collection("lines").create({ id: "batchline00003", label: "a" });
    batch.collection("lines").create({ id: "batchline00004", label: "b" });
    batch.collection("lines").update("batchline00003", { label: "c" });
    await batch.send();
    const end = Date.now() + 5000;
    while (events.length < 3 && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
    expect(events).toEqual(["create:a", "create:b", "update:c"]);
    await admin.collection("lines").unsubscribe();
    for (const id of ["batchline00003", "batchline00004"])
      await admin.collection("lines").delete(id);
  });

  it("caps the request count and refuses non-record requests", async () => {
    const big = member.createBatch();
    for (let i = 0; i < 51; i++) big.collection("lines").create({ label: "x" + i });
    expect((await failure(big.send())).status).toBe(400);

    const odd = await failure(
      member.send("/api/batch", {
        method: "POST",
        body: { requests: [{ method: "GET", url: "/api/health" }] },
      }),
    );
    expect(odd.status).toBe(400);
    expect(await labels()).toEqual([]);
  });

  it("caps the body size", async () => {
    const err = await failure(
      member.send("/api/batch", {
        method: "POST",
        body: {
          requests: [
            {
              method: "POST",
              url: "/api/collections/lines/records",
              body: { label: "x".repeat(5 * 1024 * 1024) },
            },
          ],
        },
      }),
    );
    expect(err.status).toBe(413);
    expect(await labels()).toEqual([]);
  });
});
