// @vitest-environment jsdom
// The till's waiter and driver buttons: a member without the right reads, in their language, the
// right it takes, named as the roles dialog names it; nothing opens. With it, the list opens.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useLivreurStore } from "../../livreurs/useLivreurStore";
import { testMember } from "../../shell/access/testing/member";
import { useUserStore } from "../../shell/access/userStore";
import { useLanguageStore } from "../../i18n/translation";
import { useToastStore } from "../../shell/providers/toast";
import { answerMediaQueries } from "../../ui/testing/mediaQueries";
import { useWaiterStore } from "../../waiters/useWaiterStore";
import { DriverPicker } from "../delivery/DriverPicker";
import { WaiterPicker } from "../tables/WaiterPicker";
import { usePosStore } from "../state/usePosStore";

beforeEach(() => {
  answerMediaQueries();
  useToastStore.setState({ toasts: [] });
  usePosStore.setState({ livreurPickerOpen: false, selectedLivreur: null, selectedWaiter: null });
  // The lists are not what is looked at here: no fetch leaves the test.
  useWaiterStore.setState({ waiters: [], fetchWaiters: async () => {} } as never);
  useLivreurStore.setState({ livreurs: [], fetchLivreurs: async () => {} } as never);
});
afterEach(() => {
  cleanup();
  useLanguageStore.setState({ language: "en" });
});

const flush = () => act(async () => {});

describe("waiter and driver buttons", () => {
  it.each([
    [
      "en",
      WaiterPicker,
      "waiter-picker",
      "You do not have permission to assign a waiter. Needs Assign Waiter: ask a manager",
    ],
    [
      "ar",
      WaiterPicker,
      "waiter-picker",
      "ليس لديك صلاحية تعيين نادل. يتطلب إسناد نادل: اطلب ذلك من المدير",
    ],
    [
      "en",
      DriverPicker,
      "driver-picker",
      "You do not have permission to assign a driver. Needs Assign Driver: ask a manager",
    ],
    [
      "ar",
      DriverPicker,
      "driver-picker",
      "ليس لديك صلاحية تعيين سائق. يتطلب إسناد سائق: اطلب ذلك من المدير",
    ],
  ])("refused in %s, %o says which right it takes", async (language, Picker, testId, reason) => {
    useLanguageStore.setState({ language });
    useUserStore.setState({ currentUser: testMember({ role: "waiter", permissions: [] }) });
    render(<Picker />);
    await flush();
    const button = screen.getByTestId(testId) as HTMLButtonElement;
    expect(button.disabled).toBe(false);
    fireEvent.click(button);
    await flush();
    expect(useToastStore.getState().toasts).toHaveLength(1);
    expect(useToastStore.getState().toasts[0]).toMatchObject({ description: reason });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each([
    [WaiterPicker, "waiter-picker", "Assign Waiter"],
    [DriverPicker, "driver-picker", "Assign Livreur (Driver)"],
  ])("with the right, %o opens its list and says nothing", async (Picker, testId, title) => {
    useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
    render(<Picker />);
    await flush();
    fireEvent.click(screen.getByTestId(testId));
    await flush();
    expect(screen.getByRole("dialog").textContent).toContain(title);
    expect(useToastStore.getState().toasts).toHaveLength(0);
  });
});
