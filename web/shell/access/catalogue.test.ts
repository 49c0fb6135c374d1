import { describe, expect, it } from "vitest";
import {
  allPermissionIds,
  cloneRole,
  getPermission,
  LEGACY_PERMISSION_IDS,
  MODULES,
  PERMISSION_LEGACY_KEYS,
  PERMISSIONS,
  PERMISSIONS_GROUPS,
  permissionsByModule,
  PREDEFINED_ROLES,
} from "./catalogue";
import { resolveEffective } from "./effective";

describe("permission catalogue file", () => {
  it("holds the catalogue's counts", () => {
    expect(PERMISSIONS).toHaveLength(151);
    expect(MODULES).toHaveLength(23);
    expect(PERMISSIONS.filter((p) => p.sensitive)).toHaveLength(63);
    expect(PERMISSIONS.filter((p) => p.scopes)).toHaveLength(10);
    expect(PERMISSIONS.filter((p) => p.dependsOn?.length)).toHaveLength(78);
    expect(PERMISSIONS.filter((p) => p.legacy)).toHaveLength(70);
    expect(Object.keys(LEGACY_PERMISSION_IDS)).toHaveLength(71);
    expect(Object.keys(PERMISSION_LEGACY_KEYS)).toHaveLength(71);
    expect(LEGACY_PERMISSION_IDS.invoice_refund).toBe("sales.refund");
  });

  it("keeps ids unique, modules first in every id, and references inside the catalogue", () => {
    expect(new Set(allPermissionIds).size).toBe(151);
    const moduleIds = new Set(MODULES.map((m) => m.id));
    for (const p of PERMISSIONS) {
      expect(p.id.split(".")[0]).toBe(p.module);
      expect(moduleIds.has(p.module)).toBe(true);
      for (const dep of p.dependsOn ?? [])
        expect(getPermission(dep), `${p.id} needs ${dep}`).toBeDefined();
      if (p.scopes) expect(p.scopes).toEqual(["own", "branch", "all"]);
    }
    for (const role of PREDEFINED_ROLES)
      for (const g of role.grants)
        if (!g.endsWith("*")) expect(getPermission(g), `${role.id}: ${g}`).toBeDefined();
  });

  it("gives every module its count and an empty list for an unknown module", () => {
    const sizes = Object.fromEntries(MODULES.map((m) => [m.id, permissionsByModule(m.id).length]));
    expect(sizes).toMatchObject({
      sales: 19,
      reports: 21,
      erp: 13,
      staff: 8,
      settings: 8,
      cash: 8,
    });
    expect(permissionsByModule("nope")).toEqual([]);
  });

  it("keeps the legacy groups to the same 71 keys", () => {
    expect(PERMISSIONS_GROUPS).toHaveLength(18);
    const keys = PERMISSIONS_GROUPS.flatMap((g) => g.keys.map((k) => k.key));
    expect(new Set(keys)).toEqual(new Set(Object.keys(LEGACY_PERMISSION_IDS)));
    expect(keys).toHaveLength(71);
  });

  it("maps the pairs that do not follow the names", () => {
    expect(LEGACY_PERMISSION_IDS).toMatchObject({
      pos_change_price: "sales.cart.price_override",
      category_manage: "expenses.categories.manage",
      config_permissions: "staff.permissions.manage",
      checkout_select_destination: "payments.select_destination",
    });
    expect(getPermission("invoice_refund")).toBeUndefined();
  });

  it("gives resources by the id rule and its exceptions", () => {
    expect(getPermission("sales.cart.add_item")?.resource).toBe("cart");
    expect(getPermission("sales.hold_order")?.resource).toBe("cart");
    expect(getPermission("inventory.count")?.resource).toBe("count");
    expect(getPermission("orders.view")?.resource).toBeUndefined();
  });
});

describe("patterns", () => {
  it.each([
    ["reports.*", 21],
    ["staff.*", 8],
    ["*", 151],
  ])("%s covers %i permissions", (grant, size) => {
    const role = { id: "r", name: "r", system: false, grants: [grant] };
    const access = resolveEffective("r", [role]);
    // Patterns of modules whose entries need ids elsewhere pick those up through the closure.
    expect(
      [...access.ids].filter((id) => grant === "*" || id.startsWith(grant.slice(0, -1))),
    ).toHaveLength(size);
  });
});

describe("cloneRole", () => {
  it("copies a cashier without sharing its lists", () => {
    const cashier = PREDEFINED_ROLES.find((r) => r.id === "cashier")!;
    const copy = cloneRole(cashier, "cashier_2", "Cashier 2");
    expect(copy).toMatchObject({
      id: "cashier_2",
      name: "Cashier 2",
      system: false,
      defaultScope: "own",
    });
    expect(copy.grants).toHaveLength(30);
    expect(copy.scopes).toEqual({ "orders.view": "own", "sales.invoices.view": "own" });
    expect(copy.inherits).toBeUndefined();
    copy.grants.push("orders.edit");
    copy.scopes!["orders.view"] = "all";
    expect(cashier.grants).toHaveLength(30);
    expect(cashier.scopes!["orders.view"]).toBe("own");
  });
});
