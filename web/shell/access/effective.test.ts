import { describe, expect, it } from "vitest";
import { PREDEFINED_ROLES, type Role } from "./catalogue";
import {
  accessHas,
  assignmentForUser,
  deriveOverrides,
  effectiveFromLegacy,
  effectiveSummary,
  resolveEffective,
  setPermissions,
  setScope,
  togglePermission,
} from "./effective";

const roles = PREDEFINED_ROLES;
const role = (id: string, grants: string[], inherits?: string[]): Role => ({
  id,
  name: id,
  system: false,
  grants,
  inherits,
});

describe("resolveEffective over the predefined roles", () => {
  it.each([
    [
      "cashier",
      30,
      {
        "orders.view": "own",
        "sales.invoices.view": "own",
        "customers.view": "own",
        "reports.z_report.view": "own",
      },
    ],
    ["waiter", 14, { "orders.view": "own", "customers.view": "own", "waiters.view": "own" }],
    ["kitchen", 5, { "orders.view": "all" }],
    ["accountant", 38, undefined],
    ["manager", 121, undefined],
    ["admin", 139, undefined],
    ["owner", 151, undefined],
  ] as const)("%s resolves to %i permissions", (id, size, scopes) => {
    const access = resolveEffective(id, roles);
    expect(access.ids.size).toBe(size);
    if (scopes) expect(Object.fromEntries(access.scopes)).toEqual(scopes);
  });

  it("gives the cashier 21 legacy keys", () => {
    expect(resolveEffective("cashier", roles).legacyKeys.size).toBe(21);
  });

  it("gives the accountant inventory.view by dependency, without a scope", () => {
    const access = resolveEffective("accountant", roles);
    expect(access.ids.has("inventory.view")).toBe(true);
    expect(access.scopes.has("inventory.view")).toBe(false);
  });

  it("widens inherited scopes to the manager's default", () => {
    const access = resolveEffective("manager", roles);
    expect(access.scopes.size).toBe(9);
    expect(new Set(access.scopes.values())).toEqual(new Set(["all"]));
  });

  it("leaves the admin 12 short of the owner", () => {
    const admin = resolveEffective("admin", roles).ids;
    const missing = [...resolveEffective("owner", roles).ids].filter((id) => !admin.has(id)).sort();
    expect(missing).toEqual(
      [
        "analytics.owner.view",
        "dashboard.refresh",
        "loyalty.adjust",
        "loyalty.redeem",
        "loyalty.reports.view",
        "loyalty.settings",
        "loyalty.view",
        "orders.delete_empty_held",
        "orders.recover_held",
        "payments.delete",
        "payments.edit",
        "sales.invoices.delete",
      ].sort(),
    );
  });
});

describe("resolveEffective edge cases", () => {
  it("ends inheritance cycles and unknown roles", () => {
    const cyclic = [
      role("a", ["orders.print"], ["a", "b"]),
      role("b", ["kds.view"], ["a", "ghost"]),
    ];
    expect([...resolveEffective("a", cyclic).ids].sort()).toEqual([
      "kds.view",
      "orders.print",
      "orders.view",
    ]);
    expect(resolveEffective("ghost", cyclic).ids.size).toBe(0);
    expect(resolveEffective("", cyclic).ids.size).toBe(0);
  });

  it("ignores grants that are neither catalogue ids nor patterns", () => {
    const odd = {
      ...role("x", ["nope", "orders.print"]),
      grants: ["nope", 5, "orders.print"] as unknown as string[],
    };
    expect([...resolveEffective("x", [odd]).ids].sort()).toEqual(["orders.print", "orders.view"]);
  });

  it("does not add a revoked dependency back", () => {
    const access = resolveEffective("manager", roles, { revoke: ["orders.view"] });
    expect(access.ids.has("orders.edit")).toBe(true);
    expect(access.ids.has("orders.view")).toBe(false);
    expect(access.scopes.has("orders.view")).toBe(false);
  });

  it("applies override scopes only to granted scoped permissions", () => {
    const access = resolveEffective("cashier", roles, {
      grant: ["waiters.view", "made.up"],
      scopes: { "orders.view": "branch", "orders.print": "all", "drivers.view": "all" },
    });
    expect(access.ids.has("made.up")).toBe(false);
    expect(access.scopes.get("orders.view")).toBe("branch");
    expect(access.scopes.has("orders.print")).toBe(false);
    expect(access.scopes.has("drivers.view")).toBe(false);
  });
});

describe("accessHas", () => {
  it.each([
    [["user_view"], "user_view", true],
    [["user_view"], "staff.view", true],
    [["staff.view"], "staff.view", true],
    [["staff.view"], "user_view", false],
    [["something_odd"], "something_odd", true],
    [["user_view"], "something_odd", false],
    [["invoice_refund"], "sales.refund", true],
  ])("legacy list %j answers %s with %s", (list, x, expected) => {
    expect(accessHas(effectiveFromLegacy(list), x)).toBe(expected);
  });

  it("answers a role's ids by legacy key too", () => {
    const access = resolveEffective("cashier", roles);
    expect(accessHas(access, "pos_clear_cart")).toBe(true);
    expect(accessHas(access, "order_edit")).toBe(false);
  });
});

describe("override editing", () => {
  const waiter = resolveEffective("waiter", roles);

  it("switching on brings missing dependencies, not held ones", () => {
    expect(togglePermission("orders.recover_held", waiter, {})).toEqual({
      grant: ["orders.recover_held", "payments.apply"],
    });
  });

  it("switching off a role permission revokes it, a granted one drops it", () => {
    expect(togglePermission("orders.print", waiter, {})).toEqual({ revoke: ["orders.print"] });
    expect(
      togglePermission("kds.view", waiter, {
        grant: ["kds.view"],
        scopes: { "orders.view": "all" },
      }),
    ).toEqual({
      scopes: { "orders.view": "all" },
    });
  });

  it("switching a revoked role permission back on removes the revoke", () => {
    expect(togglePermission("orders.print", waiter, { revoke: ["orders.print"] })).toEqual({});
  });

  it("a dependency switched off stays granted through the closure", () => {
    const overrides = togglePermission("payments.apply", waiter, {
      grant: ["orders.recover_held", "payments.apply"],
    });
    expect(overrides).toEqual({ grant: ["orders.recover_held"] });
    expect(resolveEffective("waiter", roles, overrides).ids.has("payments.apply")).toBe(true);
  });

  it("setPermissions toggles only those that differ", () => {
    expect(setPermissions(["kds.view", "kds.manage"], true, waiter, {})).toEqual({
      grant: ["kds.view", "kds.manage"],
    });
    expect(
      setPermissions(["orders.view", "orders.print", "orders.edit"], false, waiter, {}),
    ).toEqual({
      revoke: ["orders.view", "orders.print"],
    });
  });

  it("setScope keeps everything else", () => {
    expect(setScope("orders.view", "all", { grant: ["kds.view"] })).toEqual({
      grant: ["kds.view"],
      scopes: { "orders.view": "all" },
    });
  });
});

describe("migration", () => {
  const cashierKeys = [...resolveEffective("cashier", roles).legacyKeys];

  it.each([
    [
      "admin with any list",
      { role: "admin", permissions: ["order_edit"] },
      { roleKey: "admin", overrides: {} },
    ],
    [
      "cashier without pos_clear_cart, with order_edit",
      {
        role: "cashier",
        permissions: [...cashierKeys.filter((k) => k !== "pos_clear_cart"), "order_edit"],
      },
      { roleKey: "cashier", overrides: { grant: ["orders.edit"], revoke: ["sales.cart.clear"] } },
    ],
    [
      "cashier with exactly the role's keys",
      { role: "cashier", permissions: cashierKeys },
      { roleKey: "cashier", overrides: {} },
    ],
    [
      "custom member",
      { role: "custom", permissions: ["user_view", "not_a_key"] },
      { roleKey: "", overrides: { grant: ["staff.view"] } },
    ],
    [
      "member without a list",
      { role: "waiter" },
      { roleKey: "waiter", overrides: expect.objectContaining({ revoke: expect.any(Array) }) },
    ],
  ])("%s", (_, user, expected) => {
    expect(assignmentForUser(user, roles)).toEqual(expected);
  });

  it("deriveOverrides without a role grants the list", () => {
    expect(deriveOverrides(["order_view", "order_view"], "", roles)).toEqual({
      grant: ["orders.view"],
    });
  });
});

describe("effectiveSummary", () => {
  it("lists every module with its granted count", () => {
    const summary = effectiveSummary(resolveEffective("kitchen", roles));
    expect(summary).toHaveLength(23);
    const kds = summary.find((m) => m.module === "kds")!;
    expect(kds).toMatchObject({ granted: 2, total: 2 });
    const orders = summary.find((m) => m.module === "orders")!;
    expect(orders.rows.find((r) => r.id === "orders.view")).toMatchObject({
      granted: true,
      scope: "all",
    });
    expect(orders.rows.find((r) => r.id === "orders.delete")).toMatchObject({
      granted: false,
      sensitive: true,
    });
  });
});
