import { describe, expect, it } from "vitest";
import { PREDEFINED_ROLES } from "../shell/access/catalogue";
import type { StaffUser } from "../shell/access/usersApi";
import {
  emptyMemberForm,
  formUsernameOf,
  isLastActiveAdmin,
  isLastAdminError,
  legacyRoleForKey,
  memberFormOf,
  memberPayload,
  normaliseUsername,
  pinDigits,
  saveErrorText,
  validateMember,
  type MemberForm,
} from "./staffRules";

function member(overrides: Partial<StaffUser> = {}): StaffUser {
  return {
    id: "m1",
    name: "sam",
    username: "sam@staff.quenzo.local",
    email: "sam@staff.quenzo.local",
    role: "cashier",
    permissions: [],
    isActive: true,
    hasPin: true,
    ...overrides,
  };
}

const form = (overrides: Partial<MemberForm> = {}): MemberForm => ({
  ...emptyMemberForm(),
  username: "sam",
  ...overrides,
});

describe("member form fields", () => {
  it.each([
    ["Big Sam", "bigsam"],
    ["  A\tB\nc ", "abc"],
  ])("the name %j is kept as %j", (typed, kept) => {
    expect(normaliseUsername(typed)).toBe(kept);
  });

  it("an existing member's name loses blanks, capitals and the login suffix", () => {
    expect(formUsernameOf("Sam Lee@staff.quenzo.local")).toBe("samlee");
  });

  it.each([
    ["12a4", "124"],
    ["123456789", "12345678"],
    ["", ""],
  ])("the PIN field keeps digits only: %j → %j", (typed, kept) => {
    expect(pinDigits(typed)).toBe(kept);
  });

  it.each([
    ["admin", "admin"],
    ["waiter", "waiter"],
    ["kitchen", "custom"],
    ["owner", "custom"],
    ["", "custom"],
  ])("role key %j stands for legacy role %j", (key, role) => {
    expect(legacyRoleForKey(key)).toBe(role);
  });

  it("a legacy member without role key opens on its base role with its differences as overrides", () => {
    const legacy = member({ permissions: ["order_edit"], role: "cashier" });
    const opened = memberFormOf(legacy, PREDEFINED_ROLES);
    expect(opened.roleKey).toBe("cashier");
    expect(opened.overrides.grant).toEqual(["orders.edit"]);
    expect(opened.overrides.revoke?.length).toBe(21);
  });
});

describe("validateMember", () => {
  const admins = [member({ id: "a1", role: "admin" }), member({ id: "a2", role: "admin" })];
  it.each([
    ["empty name", { form: form({ username: " " }), pin: "1234" }, "username_required"],
    ["new without password", { form: form(), pin: "1234" }, "password_required"],
    [
      "passwords differ",
      { form: form({ password: "secret1", confirmPassword: "secret2" }), pin: "1234" },
      "passwords_dont_match",
    ],
    [
      "five characters",
      { form: form({ password: "abcde", confirmPassword: "abcde" }), pin: "1234" },
      "password_too_short",
    ],
    [
      "six characters",
      { form: form({ password: "abcdef", confirmPassword: "abcdef" }), pin: "1234" },
      null,
    ],
    [
      "new without PIN",
      { form: form({ password: "abcdef", confirmPassword: "abcdef" }), pin: "" },
      "pin_required",
    ],
    [
      "three digits",
      { form: form({ password: "abcdef", confirmPassword: "abcdef" }), pin: "123" },
      "pin_invalid",
    ],
    ["existing, blank password and PIN", { form: form(), pin: "", member: member() }, null],
    [
      "existing without a PIN",
      { form: form(), pin: "", member: member({ hasPin: false }) },
      "pin_required",
    ],
  ] as const)("%s", (_name, input, expected) => {
    expect(validateMember({ users: [], ...input })).toBe(expected);
  });

  it("the first of two administrators may become a cashier; then the second is the last", () => {
    const first = admins[0];
    const demoted = form({ roleKey: "cashier", role: "cashier" });
    expect(validateMember({ form: demoted, pin: "", member: first, users: admins })).toBeNull();
    const after = [{ ...first, role: "cashier" }, admins[1]];
    const second = admins[1];
    expect(isLastActiveAdmin(second, after)).toBe(true);
    const off = form({ roleKey: "admin", role: "admin", isActive: false });
    expect(validateMember({ form: off, pin: "", member: second, users: after })).toBe(
      "last_admin_error",
    );
    const away = form({ roleKey: "manager" });
    expect(validateMember({ form: away, pin: "", member: second, users: after })).toBe(
      "last_admin_error",
    );
    const kept = form({ roleKey: "admin", role: "admin" });
    expect(validateMember({ form: kept, pin: "", member: second, users: after })).toBeNull();
  });

  it("an inactive administrator does not count as the other one", () => {
    const users = [
      member({ id: "a1", role: "admin" }),
      member({ id: "a2", role: "admin", isActive: false }),
    ];
    expect(isLastActiveAdmin(users[0], users)).toBe(true);
    expect(isLastActiveAdmin(users[1], users)).toBe(false);
  });
});

describe("memberPayload", () => {
  it("a cashier without overrides stores the cashier's 21 legacy keys", () => {
    const payload = memberPayload(
      form({ roleKey: "cashier", role: "cashier", password: "abcdef" }),
      PREDEFINED_ROLES,
    );
    expect(payload.role).toBe("cashier");
    expect(payload.permissions).toHaveLength(21);
    expect(payload.permissions).toContain("pos_add_item");
    expect(payload).toMatchObject({ name: "sam", username: "sam", passwordConfirm: "abcdef" });
    expect("avatar" in payload).toBe(false);
  });

  it("kitchen is stored as legacy role custom; a removed photo is sent as null", () => {
    const payload = memberPayload(form({ roleKey: "kitchen" }), PREDEFINED_ROLES, {
      id: "m1",
      photo: null,
    });
    expect(payload).toMatchObject({ role: "custom", roleKey: "kitchen", id: "m1", avatar: null });
  });
});

describe("server answers", () => {
  it.each([
    ["the code in the body", { response: { error: "last_active_admin" } }, true],
    ["the code in the body's data", { response: { data: { code: "last_active_admin" } } }, true],
    [
      "a field error carrying the code",
      { response: { data: { is_active: { code: "last_active_admin", message: "x" } } } },
      true,
    ],
    ["the message", { message: "Cannot remove the last active administrator" }, true],
    ["another refusal", { response: { error: "forbidden" }, message: "Forbidden" }, false],
    ["nothing", null, false],
  ])("%s: %s", (_name, error, expected) => {
    expect(isLastAdminError(error)).toBe(expected);
  });

  it.each([
    [{ response: { details: "name taken", error: "bad" } }, "name taken"],
    [{ response: { message: "Failed to create record." } }, "Failed to create record."],
    [{ message: "offline" }, "offline"],
    [{}, "Failed to save user"],
  ])("a failed save reads %j as %j", (error, text) => {
    expect(saveErrorText(error, "Failed to save user")).toBe(text);
  });
});
