import type { CurrentUser } from "../userStore";

/** A signed-in cashier as the user store keeps one; tests override what they look at. */
export function testMember(overrides: Partial<CurrentUser> = {}): CurrentUser {
  return {
    id: "u1",
    name: "a",
    username: "a",
    email: "",
    role: "cashier",
    permissions: [],
    isActive: true,
    ...overrides,
  };
}
