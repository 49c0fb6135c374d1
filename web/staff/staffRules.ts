// The staff screen's rules, apart from the screen: the member form, its checks in order, the
// record it sends, and the last-administrator guard.
import type { Role } from "../shell/access/catalogue";
import {
  baseRoleKeyForLegacyRole,
  deriveOverrides,
  resolveEffective,
  type Overrides,
} from "../shell/access/effective";
import { LOGIN_SUFFIX, MIN_PASSWORD_LENGTH } from "../shell/access/loginIdentity";
import type { NewStaffUser, StaffUser } from "../shell/access/usersApi";

export const LEGACY_ROLES = ["admin", "manager", "cashier", "waiter", "custom"] as const;
export type LegacyRole = (typeof LEGACY_ROLES)[number];

export const PIN_MIN_DIGITS = 4;
export const PIN_MAX_DIGITS = 8;

export interface MemberForm {
  username: string;
  password: string;
  confirmPassword: string;
  role: string;
  permissions: string[];
  isActive: boolean;
  roleKey: string;
  overrides: Overrides;
}

/** Login names are kept lower-case without blanks, so the sign-in identity equals the stored one. */
export function normaliseUsername(text: string): string {
  return text.toLowerCase().replace(/\s+/g, "");
}

export function formUsernameOf(name: string): string {
  const clean = normaliseUsername(name);
  return clean.endsWith(LOGIN_SUFFIX) ? clean.slice(0, -LOGIN_SUFFIX.length) : clean;
}

export function pinDigits(text: string): string {
  return text.replace(/\D/g, "").slice(0, PIN_MAX_DIGITS);
}

/** The legacy base role a role key stands for; every key but the four base roles is `custom`. */
export function legacyRoleForKey(key: string | undefined | null): LegacyRole {
  return key === "admin" || key === "manager" || key === "cashier" || key === "waiter"
    ? key
    : "custom";
}

export function emptyMemberForm(): MemberForm {
  return {
    username: "",
    password: "",
    confirmPassword: "",
    role: "custom",
    permissions: [],
    isActive: true,
    roleKey: "",
    overrides: {},
  };
}

export function memberFormOf(member: StaffUser, roles: readonly Role[]): MemberForm {
  const roleKey = member.roleKey || baseRoleKeyForLegacyRole(member.role);
  let overrides: Overrides = {};
  if (member.overrides) overrides = member.overrides;
  else if (!member.roleKey) overrides = deriveOverrides(member.permissions, roleKey, roles);
  return {
    username: formUsernameOf(member.name),
    password: "",
    confirmPassword: "",
    role: member.role || "custom",
    permissions: [...member.permissions],
    isActive: member.isActive,
    roleKey,
    overrides,
  };
}

type AdminCandidate = Pick<StaffUser, "id" | "role" | "isActive">;

export function isActiveAdmin(member: AdminCandidate): boolean {
  return member.role === "admin" && member.isActive !== false;
}

export function isLastActiveAdmin(
  member: AdminCandidate,
  users: readonly AdminCandidate[],
): boolean {
  return isActiveAdmin(member) && !users.some((u) => u.id !== member.id && isActiveAdmin(u));
}

export const LAST_ADMIN_CODE = "last_active_admin";

function carriesLastAdminCode(data: unknown): boolean {
  if (!data || typeof data !== "object") return false;
  if ((data as { code?: unknown }).code === LAST_ADMIN_CODE) return true;
  return Object.values(data).some(
    (value) =>
      value === LAST_ADMIN_CODE ||
      (value !== null &&
        typeof value === "object" &&
        (value as { code?: unknown }).code === LAST_ADMIN_CODE),
  );
}

/** Whether a failure is the data server refusing to leave no active administrator. */
export function isLastAdminError(error: unknown): boolean {
  const e = error as {
    response?: { data?: unknown; message?: unknown };
    data?: { data?: unknown } | unknown;
    message?: unknown;
  } | null;
  if (!e || typeof e !== "object") return false;
  const data = e.response?.data ?? (e.data as { data?: unknown })?.data ?? e.data;
  if (carriesLastAdminCode(data) || carriesLastAdminCode(e.response)) return true;
  const message = e.response?.message ?? e.message;
  return typeof message === "string" && message.includes("last active administrator");
}

export type ValidationFailure =
  | "username_required"
  | "password_required"
  | "passwords_dont_match"
  | "password_too_short"
  | "pin_required"
  | "pin_invalid"
  | "last_admin_error";

export interface ValidationInput {
  form: MemberForm;
  pin: string;
  /** The member being edited, as listed; none for a new member. */
  member?: StaffUser;
  users: readonly StaffUser[];
}

export function pinRequired(member: StaffUser | undefined): boolean {
  return !member || !member.hasPin;
}

/** The first failing check, in the order the screen reports them; null when the form may be saved. */
export function validateMember({
  form,
  pin,
  member,
  users,
}: ValidationInput): ValidationFailure | null {
  if (!form.username.trim()) return "username_required";
  if (!member && !form.password) return "password_required";
  if (form.password !== form.confirmPassword) return "passwords_dont_match";
  if (form.password && form.password.length < MIN_PASSWORD_LENGTH) return "password_too_short";
  if (pinRequired(member) && !pin) return "pin_required";
  if (pin && !new RegExp(`^\\d{${PIN_MIN_DIGITS},${PIN_MAX_DIGITS}}$`).test(pin))
    return "pin_invalid";
  if (member && isActiveAdmin(member)) {
    const staysAdmin = legacyRoleForKey(form.roleKey) === "admin" && form.isActive;
    if (!staysAdmin && !users.some((u) => u.id !== member.id && isActiveAdmin(u)))
      return "last_admin_error";
  }
  return null;
}

export interface MemberPayload extends NewStaffUser {
  id?: string;
  passwordConfirm: string;
  permissions: string[];
  roleKey: string;
  overrides: Overrides;
  isActive: boolean;
}

/**
 * The record the screen saves. `photo` is the chosen file, `null` when a stored photo was
 * removed, and undefined when the photo stays as it is.
 */
export function memberPayload(
  form: MemberForm,
  roles: readonly Role[],
  options: { id?: string; photo?: File | null } = {},
): MemberPayload {
  const access = resolveEffective(form.roleKey, roles, form.overrides);
  const payload: MemberPayload = {
    role: legacyRoleForKey(form.roleKey),
    permissions: [...access.legacyKeys],
    roleKey: form.roleKey,
    overrides: form.overrides,
    isActive: form.isActive,
    name: form.username,
    username: form.username,
    password: form.password,
    passwordConfirm: form.password,
  };
  if (options.id) payload.id = options.id;
  if (options.photo !== undefined) payload.avatar = options.photo;
  return payload;
}

/** The text a failed save shows: the server's details, its error, its message, the failure's own. */
export function saveErrorText(error: unknown, fallback: string): string {
  const e = error as {
    response?: { details?: unknown; error?: unknown; message?: unknown };
    message?: unknown;
  } | null;
  const candidates = [e?.response?.details, e?.response?.error, e?.response?.message, e?.message];
  const found = candidates.find((c) => typeof c === "string" && c.trim() !== "");
  return (found as string | undefined) ?? fallback;
}
