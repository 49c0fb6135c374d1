import { describe, expect, it } from "vitest";
import { PREDEFINED_ROLES } from "../access/catalogue";
import { accessHas, resolveEffective } from "../access/effective";
import {
  isActiveRoute,
  MORE_GROUPS,
  tileDestination,
  visibleBottomEntries,
  visibleMoreGroups,
  type Check,
} from "./navigation";

const everything: Check = () => true;
const only =
  (...held: string[]): Check =>
  (x) =>
    held.includes(x);
const roleCheck =
  (roleId: string): Check =>
  (x) =>
    accessHas(resolveEffective(roleId, PREDEFINED_ROLES), x);
const tileIds = (check: Check, switches = {}) =>
  visibleMoreGroups(check, switches).flatMap((g) => g.tiles.map((t) => t.id));

describe("bottom bar", () => {
  it.each([
    ["/orders", "/orders", true],
    ["/orders/view", "/orders", true],
    ["/ordersarchive", "/orders", false],
    ["/dashboard", "/orders", false],
  ])("on %s the entry %s is active: %s", (path, route, active) => {
    expect(isActiveRoute(path, route)).toBe(active);
  });

  it("shows only More before mounting and to a user without the three keys", () => {
    expect(visibleBottomEntries(false, everything).map((e) => e.kind)).toEqual(["more"]);
    expect(visibleBottomEntries(true, only("orders.view")).map((e) => e.kind)).toEqual(["more"]);
  });

  it("a cashier sees the five entries, a kitchen member only Home and More", () => {
    expect(visibleBottomEntries(true, roleCheck("cashier")).map((e) => e.route)).toEqual([
      "/dashboard",
      "/orders",
      "/pos",
      "/tables",
      "#more",
    ]);
    expect(visibleBottomEntries(true, roleCheck("kitchen")).map((e) => e.route)).toEqual([
      "/dashboard",
      "#more",
    ]);
  });
});

describe("More menu", () => {
  it("holds 22 tiles in four groups", () => {
    expect(MORE_GROUPS.map((g) => g.tiles.length)).toEqual([12, 3, 4, 3]);
  });

  it("with both switches off an administrator sees every tile but inventory and the three ERP ones", () => {
    const ids = tileIds(everything);
    expect(ids).toHaveLength(18);
    expect(ids).not.toContain("inventory");
    expect(ids).not.toContain("erp-pos");
    expect(ids).toContain("erp-settings");
    expect(tileIds(everything, { inventoryEnabled: true, erpEnabled: true })).toHaveLength(22);
  });

  it("inventory off hides the tile even from a holder of inventory.view", () => {
    expect(tileIds(only("inventory.view"), { inventoryEnabled: false })).toEqual([]);
    expect(tileIds(only("inventory.view"), { inventoryEnabled: true })).toEqual(["inventory"]);
  });

  it("a user without the finance permissions sees no Finance heading", () => {
    const groups = visibleMoreGroups(roleCheck("waiter"), {}).map((g) => g.id);
    expect(groups).toEqual(["management", "kitchen"]);
    expect(tileIds(roleCheck("waiter"))).toEqual(["waiters", "kds", "queue", "pickup"]);
  });

  it.each([
    [["report_z_view"], ["zreport", "expenses"]],
    [
      ["report_z_view", "cash.view"],
      ["zreport", "cash", "expenses"],
    ],
    [["invoice_view"], ["customers"]],
    [
      ["invoice_view", "reservations.view"],
      ["customers", "reservations"],
    ],
  ])("holding %j offers %j: a tile shows only with its screen's right", (held, ids) => {
    expect(tileIds(only(...held))).toEqual(ids);
  });

  it("the settings tile opens the general tab of the settings screen", () => {
    const tile = MORE_GROUPS[3].tiles.find((t) => t.id === "settings")!;
    expect(tileDestination(tile)).toBe("/settings/pos?tab=general");
    expect(tileDestination(MORE_GROUPS[3].tiles[0])).toBe("/staff");
  });
});
