// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { PREDEFINED_ROLES } from "./catalogue";
import { usePermission } from "./usePermission";
import { useRolesStore } from "./rolesStore";
import { useUserStore } from "./userStore";

afterEach(cleanup);

describe("usePermission", () => {
  it("answers through the signed-in user once mounted and follows sign-out", () => {
    useRolesStore.setState({ roles: [...PREDEFINED_ROLES], version: 0 });
    useUserStore.setState({
      currentUser: {
        id: "w",
        name: "w",
        username: "w",
        email: "",
        role: "waiter",
        permissions: [],
        isActive: true,
        roleKey: "waiter",
      },
    });
    const { result } = renderHook(() => usePermission());
    expect(result.current.isMounted).toBe(true);
    expect(result.current.check("orders.view")).toBe(true);
    expect(result.current.check("orders.edit")).toBe(false);
    expect(result.current.checkAny(["orders.edit", "order_view"])).toBe(true);
    expect(result.current.checkAny([])).toBe(false);
    act(() => useUserStore.setState({ currentUser: null }));
    expect(result.current.check("orders.view")).toBe(false);
  });
});
