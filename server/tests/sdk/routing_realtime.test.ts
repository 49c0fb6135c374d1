// What a till routes by follows other terminals live: a waiter's and a cashier's subscription to
// the kitchen stations, kitchen printers, products and categories hears an owner's changes.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { newMember, startServer, until, type TestServer } from "./server";

let server: TestServer;
let admin: PocketBase;
let manager: PocketBase;
const staff: Record<string, PocketBase> = {};

const member = (email: string, role_key: string) =>
  newMember(server, admin, email, {
    name: email.split("@")[0],
    role: "custom",
    role_key,
    permission_overrides: { grant: [], revoke: [] },
  });

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  manager = await newMember(server, admin, "owner@quenzo.test", {
    name: "Owner",
    role: "admin",
    role_key: "admin",
  });
  staff.waiter = await member("waiter@quenzo.test", "waiter");
  staff.cashier = await member("cashier@quenzo.test", "cashier");
});

afterAll(async () => {
  for (const pb of Object.values(staff)) await pb.realtime.unsubscribe();
  expect(await server.stop()).toBe(0);
});

describe("routing changes reach every till", () => {
  it.each(["waiter", "cashier"])(
    "a %s hears a station, a kitchen printer, a product and a category created and changed",
    async (role) => {
      const pb = staff[role];
      const seen: string[] = [];
      const names = ["kitchen_stations", "settings_printers", "products", "categories"];
      for (const name of names)
        await pb.collection(name).subscribe("*", (e) => seen.push(`${name}:${e.action}`));

      const tag = role + "-" + Date.now();
      const station = await manager
        .collection("kitchen_stations")
        .create({ name: "Grill " + tag, code: "G" + tag });
      await manager.collection("settings_printers").create({ name: "Hot line " + tag });
      await manager.collection("categories").create({ name: "Mains " + tag });
      const product = await manager.collection("products").create({ name: "Steak " + tag });
      await manager.collection("products").update(product.id, { name: "Rib steak " + tag });
      await manager.collection("kitchen_stations").update(station.id, { name: "Hot grill " + tag });

      const expected = [
        "kitchen_stations:create",
        "settings_printers:create",
        "categories:create",
        "products:create",
        "products:update",
        "kitchen_stations:update",
      ];
      await until(
        () => expected.every((e) => seen.includes(e)),
        `${role} hears every routing change`,
      );
      expect(seen).toEqual(expected);
      await pb.realtime.unsubscribe();
    },
  );
});
