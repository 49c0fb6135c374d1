// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { registerDeviceManagers, type CashDrawerManager } from "../../settings/deviceManagers";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { testMember } from "../../shell/access/testing/member";
import { useUserStore } from "../../shell/access/userStore";
import { useLanguageStore } from "../../i18n/translation";
import { useToastStore } from "../../shell/providers/toast";
import { answerMediaQueries } from "../../ui/testing/mediaQueries";

const api = vi.hoisted(() => ({
  openRequest: vi.fn(),
  finalize: vi.fn(async () => {}),
}));
vi.mock("../state/cashDrawerApi", async (actual) => ({
  ...(await actual<typeof import("../state/cashDrawerApi")>()),
  cashDrawerApi: api,
}));
const { DrawerButton } = await import("./DrawerButton");

const pulses: unknown[] = [];
let hardware: string | null = null;
const manager = {
  getStatus: () => "idle",
  getLastOpenEvent: () => (pulses.length ? { n: pulses.length, success: true } : null),
  async open(options: unknown) {
    if (hardware) throw new Error(hardware);
    pulses.push(options);
  },
} as unknown as CashDrawerManager;

beforeEach(() => {
  answerMediaQueries();
  pulses.length = 0;
  hardware = null;
  api.openRequest.mockReset().mockResolvedValue("log1");
  api.finalize.mockClear();
  registerDeviceManagers({ cashDrawer: async () => manager });
  useUserStore.setState({ currentUser: testMember({ role: "admin", id: "u1", name: "Sara" }) });
  useSettingsStore.setState({
    cashDrawerEnabled: true,
    cashDrawerRequirePin: true,
    cashDrawerConfirmBeforeManual: true,
    cashDrawerRequireReason: false,
  });
  useToastStore.setState({ toasts: [] });
  useLanguageStore.setState({ language: "en" });
});
afterEach(() => cleanup());

const press = (testId: string) => fireEvent.click(screen.getByTestId(testId));
const typePin = (digits: string) => [...digits].forEach((d) => press(`drawer-pin-key-${d}`));
const flush = () => act(async () => {});

describe("drawer button", () => {
  it("with the PIN required opens the PIN dialog, never the confirmation", async () => {
    render(<DrawerButton />);
    await flush();
    press("cart-drawer");
    expect(screen.getByTestId("drawer-pin-dialog")).toBeTruthy();
    expect(screen.queryByText("Open Cash Drawer?")).toBeNull();
  });

  it("a French cashier's preset reason is sent in English and the pulse follows the PIN", async () => {
    useLanguageStore.setState({ language: "fr" });
    render(<DrawerButton />);
    await flush();
    press("cart-drawer");
    press("drawer-reason-cash_count");
    typePin("123");
    expect((screen.getByTestId("drawer-pin-confirm") as HTMLButtonElement).disabled).toBe(true);
    typePin("4");
    press("drawer-pin-confirm");
    await flush();
    expect(api.openRequest).toHaveBeenCalledWith(
      expect.objectContaining({ pin: "1234", reason: "Cash Count" }),
    );
    expect(pulses).toEqual([
      expect.objectContaining({ source: "manual_pin", cashierId: "u1", reason: "Cash Count" }),
    ]);
    expect(api.finalize).toHaveBeenCalledWith("log1", true);
  });

  it("a required reason left blank as custom text keeps confirm disabled", async () => {
    useSettingsStore.setState({ cashDrawerRequireReason: true });
    render(<DrawerButton />);
    await flush();
    press("cart-drawer");
    press("drawer-reason-custom");
    fireEvent.change(screen.getByTestId("drawer-reason-text"), { target: { value: "   " } });
    typePin("123456");
    expect((screen.getByTestId("drawer-pin-confirm") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByTestId("drawer-reason-text"), { target: { value: "float" } });
    expect((screen.getByTestId("drawer-pin-confirm") as HTMLButtonElement).disabled).toBe(false);
  });

  it.each([
    [{ response: { error: "invalid_pin" } }, "Incorrect PIN. Please try again."],
    [{ response: { error: "no_pin_configured" } }, "No security PIN is set for your account."],
    [{ response: { error: "pin_locked", retryAfterSeconds: 42 } }, "Try again in 42 s."],
  ])("a refused PIN (%j) clears the PIN and says why", async (refusal, words) => {
    api.openRequest.mockRejectedValue(refusal);
    render(<DrawerButton />);
    await flush();
    press("cart-drawer");
    typePin("9999");
    press("drawer-pin-confirm");
    await flush();
    expect(screen.getByTestId("drawer-pin-error").textContent).toContain(words);
    expect(screen.getByTestId("drawer-pin-dots").querySelectorAll(".bg-foreground")).toHaveLength(
      0,
    );
    expect(pulses).toEqual([]);
  });

  it("failing hardware finalizes the log as failed and shows its words after the generic text", async () => {
    hardware = "Printer unreachable";
    render(<DrawerButton />);
    await flush();
    press("cart-drawer");
    typePin("1234");
    press("drawer-pin-confirm");
    await flush();
    expect(api.finalize).toHaveBeenCalledWith("log1", false, "Printer unreachable");
    expect(screen.getByTestId("drawer-pin-error").textContent).toBe(
      "Failed to open the cash drawer. — Printer unreachable",
    );
  });

  it("a direct opening with a manager that sends nothing is a failure, not 'Opened'", async () => {
    useSettingsStore.setState({
      cashDrawerRequirePin: false,
      cashDrawerConfirmBeforeManual: false,
    });
    registerDeviceManagers({
      cashDrawer: async () =>
        ({ ...manager, open: async () => {}, getLastOpenEvent: () => null }) as never,
    });
    render(<DrawerButton />);
    await flush();
    press("cart-drawer");
    await flush();
    expect(useToastStore.getState().toasts[0]).toMatchObject({
      title: "Drawer Error",
      variant: "destructive",
    });
  });

  it("without the right: Access Denied and nothing opens", async () => {
    useUserStore.setState({ currentUser: testMember({ permissions: [] }) });
    render(<DrawerButton />);
    await flush();
    press("cart-drawer");
    expect(useToastStore.getState().toasts[0]).toMatchObject({ title: "Access Denied" });
    expect(screen.queryByTestId("drawer-pin-dialog")).toBeNull();
  });
});
