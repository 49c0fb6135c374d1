import { describe, expect, it } from "vitest";
import { PREDEFINED_ROLES, permissionsByModule, type Role } from "../shell/access/catalogue";
import {
  cloneForForm,
  draftOf,
  inheritedAccess,
  newRoleDraft,
  newRoleId,
  roleToSave,
  slugRoleId,
  toggleDraftGrant,
  workingAccess,
} from "./roleForm";

const roles: readonly Role[] = PREDEFINED_ROLES;
const role = (id: string) => roles.find((r) => r.id === id) as Role;

describe("role ids", () => {
  it.each([
    ["Shift Lead!", "shift_lead"],
    ["  Night  Manager ", "night_manager"],
    ["!!!", "role"],
    ["Café 2", "caf_2"],
    ["Manager (Copy)", "manager_copy"],
  ])("%j gives %j", (name, id) => {
    expect(slugRoleId(name)).toBe(id);
  });

  it.each([
    [[], "shift_lead"],
    [["shift_lead"], "shift_lead_2"],
    [["shift_lead", "shift_lead_2"], "shift_lead_3"],
    [["shift_lead", "shift_lead_3"], "shift_lead_2"],
  ])("with %j taken a new Shift Lead! gets %j", (taken, id) => {
    expect(
      newRoleId(
        "Shift Lead!",
        taken.map((x) => ({ id: x })),
      ),
    ).toBe(id);
  });

  it("an edited role keeps its id whatever its new name", () => {
    const custom: Role = { id: "bar", name: "Bar", grants: ["kds.view"], system: false };
    const draft = { ...draftOf(custom, [...roles, custom]), name: "Bar staff" };
    expect(roleToSave(draft, [...roles, custom]).id).toBe("bar");
  });
});

describe("role form", () => {
  it("a clone of manager saved at once keeps cashier as parent and holds manager's own grants", () => {
    const draft = draftOf(cloneForForm(role("manager"), "(Copy)"), roles);
    const saved = roleToSave(draft, roles);
    expect(saved).toMatchObject({ id: "manager_copy", name: "Manager (Copy)", system: false });
    expect(saved.inherits).toEqual(["cashier"]);
    expect(saved.defaultScope).toBe("all");
    // Patterns were turned into ids, so the copy resolves exactly like the original.
    expect(saved.grants.every((g) => !g.includes("*"))).toBe(true);
    const copyIds = workingAccess(draft, roles).ids;
    expect(copyIds.size).toBe(121);
    const cashierIds = inheritedAccess(["cashier"], roles, "").ids;
    expect(saved.grants.some((g) => cashierIds.has(g))).toBe(false);
    expect(saved.grants).toContain("orders.edit");
  });

  it("a custom role's stored cash.* is saved as the eight ids of module cash", () => {
    const custom: Role = { id: "till", name: "Till", grants: ["cash.*"], system: false };
    const all = [...roles, custom];
    const saved = roleToSave({ ...draftOf(custom, all) }, all);
    expect(saved.grants.sort()).toEqual(
      permissionsByModule("cash")
        .map((p) => p.id)
        .sort(),
    );
  });

  it("cashier as parent locks its 30; orders.recover_held alone joins the explicit grants", () => {
    const draft = { ...draftOf(newRoleDraft("New Role"), roles), parents: ["cashier"] };
    const inherited = inheritedAccess(draft.parents, roles, "");
    expect(inherited.ids.size).toBe(30);
    const grants = toggleDraftGrant(draft, "orders.recover_held", inherited);
    expect(grants).toEqual(["orders.recover_held"]);
  });

  it("switching on brings in missing dependencies; switching off removes the one id", () => {
    const draft = draftOf(newRoleDraft("New Role"), roles);
    const inherited = inheritedAccess([], roles, "");
    const on = toggleDraftGrant(draft, "orders.recover_held", inherited);
    expect(on).toEqual(["orders.recover_held", "orders.view", "payments.apply"]);
    const off = toggleDraftGrant({ ...draft, grants: on }, "payments.apply", inherited);
    expect(off).toEqual(["orders.recover_held", "orders.view"]);
  });

  it("an edited role is never its own parent, also through a cycle", () => {
    const a: Role = { id: "a", name: "A", inherits: ["b"], grants: ["kds.view"], system: false };
    const b: Role = {
      id: "b",
      name: "B",
      inherits: ["a"],
      grants: ["tables.manage"],
      system: false,
    };
    const draft = draftOf(a, [a, b]);
    expect(draft.grants).toEqual(["kds.view"]);
    expect([...workingAccess(draft, [a, b]).ids].sort()).toEqual(["kds.view", "tables.manage"]);
  });
});
