import { afterAll, beforeAll, describe, expect, it } from "vitest";
import PocketBase from "pocketbase";
import { failure, newMember, startServer, type TestServer } from "./server";

let server: TestServer;
let admin: PocketBase;
let owner: PocketBase;
let printing: PocketBase;
let cashier: PocketBase;
let settingsId: string;

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  owner = await newMember(server, admin, "owner@quenzo.test", {
    role: "admin",
    role_key: "admin",
  });
  // Only the printing configuration right: kitchen printers and stations, nothing else.
  printing = await newMember(server, admin, "printing@quenzo.test", {
    role_key: "cashier",
    permission_overrides: { grant: ["printing.config.edit"], revoke: [] },
  });
  cashier = await newMember(server, admin, "till@quenzo.test", {
    role_key: "cashier",
  });
  settingsId = (await owner.collection("settings").getFullList())[0].id;
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("settings field groups", () => {
  it("refuses the till switches to a member with only the printing right, and lets them add a kitchen printer", async () => {
    const err = await failure(
      printing.collection("settings").update(settingsId, { showTipsOption: true }),
    );
    expect(err.status).toBe(403);
    expect(Object.keys(err.response.data)).toEqual(["showTipsOption"]);
    const printer = await printing.collection("settings_printers").create({
      name: "Grill printer",
      type: "kitchen",
      port: 9100,
      isEnabled: true,
    });
    expect(printer.name).toBe("Grill printer");
  });

  it.each([
    ["identity", { restaurantName: "Elsewhere" }],
    ["phone", { restaurantPhone: "+213 555 000" }],
    ["business profile", { businessProfile: { city: "Oran" } }],
    ["currency", { currencySymbol: "€" }],
    ["reservations", { whatsappAddress: "12 Harbour Road" }],
    ["table limit", { tableTimeLimit: 45 }],
  ])("refuses a cashier's %s change", async (_, body) => {
    expect((await failure(cashier.collection("settings").update(settingsId, body))).status).toBe(
      403,
    );
  });
});

describe("kitchen stations", () => {
  it("stores the code trimmed and upper-cased", async () => {
    const station = await owner
      .collection("kitchen_stations")
      .create({ name: " Grill ", code: " gr ill ", active: true });
    expect([station.name, station.code]).toEqual([" Grill ", "GR ILL"]);
  });

  it("leaves one default when two stations are saved as default at once", async () => {
    const [a, b] = await Promise.all(
      ["BAR", "PASTRY"].map((code) =>
        owner.collection("kitchen_stations").create({ name: code, code, is_default: true }),
      ),
    );
    const defaults = await owner
      .collection("kitchen_stations")
      .getFullList({ filter: "is_default = true" });
    expect(defaults).toHaveLength(1);
    expect([a.id, b.id]).toContain(defaults[0].id);
    await owner.collection("kitchen_stations").update(a.id, { is_default: true });
    const after = await owner
      .collection("kitchen_stations")
      .getFullList({ filter: "is_default = true" });
    expect(after.map((s) => s.id)).toEqual([a.id]);
  });

  it("refuses to delete a printer or a station that others still name", async () => {
    const printer = await owner.collection("settings_printers").create({ name: "Bar printer" });
    const station = await owner
      .collection("kitchen_stations")
      .create({ name: "Drinks", code: "DRINKS", printer_id: printer.id });
    const printerErr = await failure(owner.collection("settings_printers").delete(printer.id));
    expect(printerErr.status).toBe(400);
    expect(printerErr.response.data).toMatchObject({
      ri: { kitchen_stations: true },
    });

    await owner.collection("categories").create({ name: "Drinks", stationId: station.id });
    const stationErr = await failure(owner.collection("kitchen_stations").delete(station.id));
    expect(stationErr.response.data).toMatchObject({
      ri: { categories: true },
    });

    const loose = await owner.collection("settings_printers").create({ name: "Spare" });
    await owner.collection("settings_printers").delete(loose.id);
  });
});

describe("delivery zones and special days", () => {
  it("lets members read, needs the company right to write, but lets the publication id through", async () => {
    const zone = await owner.collection("delivery_zones").create({ name: "Centre", fee: 2 });
    expect(await cashier.collection("delivery_zones").getFullList()).toHaveLength(1);
    // A create refused by its rule answers 400, as the reference server does.
    expect(
      (await failure(cashier.collection("delivery_zones").create({ name: "North" }))).status,
    ).toBe(400);
    expect(
      (await failure(cashier.collection("delivery_zones").update(zone.id, { fee: 0 }))).status,
    ).toBe(403);
    const published = await cashier
      .collection("delivery_zones")
      .update(zone.id, { cloudId: "cloud-7" });
    expect(published.cloudId).toBe("cloud-7");
  });

  it.each([["2024-5-1"], ["2024-13-01"], ["tomorrow"]])(
    "refuses the special-day date %j",
    async (date) => {
      const err = await failure(
        owner.collection("business_special_days").create({ date, isClosed: true }),
      );
      expect(err.status).toBe(400);
      expect(Object.keys(err.response.data)).toContain("date");
    },
  );

  it("keeps one special day per date and checks times", async () => {
    await owner.collection("business_special_days").create({ date: "2026-12-25", isClosed: true });
    const repeat = await failure(
      owner.collection("business_special_days").create({ date: "2026-12-25", isClosed: false }),
    );
    expect(repeat.status).toBe(400);
    const badTime = await failure(
      owner.collection("business_special_days").create({ date: "2026-12-31", opensAt: "25:00" }),
    );
    expect(Object.keys(badTime.response.data)).toEqual(["opensAt"]);
    const ok = await owner
      .collection("business_special_days")
      .create({ date: "2026-12-31", opensAt: "09:00", closesAt: "" });
    expect(ok.opensAt).toBe("09:00");
  });
});
