import { beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { EventSource } from "eventsource";
import { client } from "./server";
import { serverWithStaff } from "./fixtures";

const suite = serverWithStaff({});

interface Seen {
  action: string;
  record: Record<string, unknown>;
}

function collector() {
  const events: Seen[] = [];
  return {
    events,
    push: (e: Seen) => events.push(e),
    async until(count: number, ms = 5000): Promise<Seen[]> {
      const end = Date.now() + ms;
      while (events.length < count && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
      return events;
    },
  };
}

// Realtime events follow commits in order, so a marker write seen last proves that nothing
// else is still on its way.
async function settle(pb: PocketBase, seen: ReturnType<typeof collector>) {
  const marker = await suite.admin.collection("tickets").create({ label: "marker" });
  const end = Date.now() + 5000;
  while (!seen.events.some((e) => e.record.id === marker.id) && Date.now() < end)
    await new Promise((r) => setTimeout(r, 20));
  void pb;
  seen.events.splice(
    seen.events.findIndex((e) => e.record.id === marker.id),
    1,
  );
}

beforeAll(async () => {
  const customers = await suite.admin.collections.create({
    name: "t_customers",
    type: "base",
    listRule: "",
    viewRule: "",
    fields: [{ name: "name", type: "text" }],
  });
  await suite.admin.collections.create({
    name: "tickets",
    type: "base",
    listRule: "hidden = false",
    viewRule: "hidden = false",
    fields: [
      { name: "label", type: "text" },
      { name: "hidden", type: "bool" },
      { name: "secret", type: "text", hidden: true },
      {
        name: "customer",
        type: "relation",
        collectionId: customers.id,
        maxSelect: 1,
      },
    ],
  });
});

describe("realtime subscriptions", () => {
  it("delivers create, update and delete in order with expand, and hides what the rule hides", async () => {
    const pb = client(suite.server);
    const seen = collector();
    const unsubscribe = await pb
      .collection("tickets")
      .subscribe("*", (e) => seen.push(e as unknown as Seen), {
        expand: "customer",
      });
    const customer = await suite.admin.collection("t_customers").create({ name: "Ada" });

    const t = await suite.admin
      .collection("tickets")
      .create({ label: "T1", customer: customer.id, secret: "s" });
    await suite.admin.collection("tickets").update(t.id, { label: "T2" });
    const hidden = await suite.admin.collection("tickets").create({ label: "H", hidden: true });
    await suite.admin.collection("tickets").update(hidden.id, { label: "H2" });
    await suite.admin.collection("tickets").delete(hidden.id);
    await suite.admin.collection("tickets").delete(t.id);
    await settle(pb, seen);

    expect(seen.events.map((e) => [e.action, e.record.id, e.record.label])).toEqual([
      ["create", t.id, "T1"],
      ["update", t.id, "T2"],
      ["delete", t.id, "T2"],
    ]);
    const first = seen.events[0].record as {
      expand?: { customer?: { name: string } };
    };
    expect(first.expand?.customer?.name).toBe("Ada");
    expect(seen.events[0].record).not.toHaveProperty("secret");
    expect(seen.events[0].record.collectionName).toBe("tickets");
    await unsubscribe();
  });

  it("sends a record's own topic only its changes, with fields applied", async () => {
    const pb = client(suite.server);
    const mine = await suite.admin.collection("tickets").create({ label: "mine" });
    const other = await suite.admin.collection("tickets").create({ label: "other" });
    const seen = collector();
    await pb.collection("tickets").subscribe(mine.id, (e) => seen.push(e as unknown as Seen), {
      fields: "id,label",
    });
    await suite.admin.collection("tickets").update(other.id, { label: "other2" });
    await suite.admin.collection("tickets").update(mine.id, { label: "mine2" });
    const events = await seen.until(1);
    await new Promise((r) => setTimeout(r, 200));
    expect(events).toEqual([{ action: "update", record: { id: mine.id, label: "mine2" } }]);
    await pb.realtime.unsubscribe();
  });

  it("judges a cascaded delete against the record before it went away", async () => {
    const owners = await suite.admin.collections.create({
      name: "owners",
      type: "base",
      listRule: "",
      viewRule: "",
      fields: [{ name: "name", type: "text" }],
    });
    await suite.admin.collections.create({
      name: "pets",
      type: "base",
      listRule: "owner.name != ''",
      viewRule: "owner.name != ''",
      fields: [
        {
          name: "owner",
          type: "relation",
          collectionId: owners.id,
          maxSelect: 1,
          cascadeDelete: true,
        },
      ],
    });
    const owner = await suite.admin.collection("owners").create({ name: "Bo" });
    const pet = await suite.admin.collection("pets").create({ owner: owner.id });
    const pb = client(suite.server);
    const seen = collector();
    await pb.collection("pets").subscribe("*", (e) => seen.push(e as unknown as Seen));
    await suite.admin.collection("owners").delete(owner.id);
    const events = await seen.until(1);
    expect(events.map((e) => [e.action, e.record.id])).toEqual([["delete", pet.id]]);
    await pb.realtime.unsubscribe();
  });

  it("refuses a later subscription request with a different authorization", async () => {
    const es = new EventSource(suite.server.url + "/api/realtime");
    const clientId = await new Promise<string>((ok) =>
      es.addEventListener("PB_CONNECT", (e) => {
        expect(JSON.parse(e.data).clientId).toBe(e.lastEventId);
        ok(e.lastEventId);
      }),
    );
    expect(clientId).toMatch(/^[a-z0-9]{40}$/);
    const post = (headers: Record<string, string>, id = clientId) =>
      fetch(suite.server.url + "/api/realtime", {
        method: "POST",
        headers: { "Content-Type": "application/json", ...headers },
        body: JSON.stringify({ clientId: id, subscriptions: ["tickets/*"] }),
      });
    const first = await post({});
    expect(first.status).toBe(204);
    expect(await first.text()).toBe("");
    const other = await post({ Authorization: suite.admin.authStore.token });
    expect(other.status).toBe(403);
    expect((await other.json()).message).toBe(
      "The current and the previous request authorization don't match.",
    );
    expect((await post({}, "nosuchclient")).status).toBe(404);
    es.close();
  });
});
