import { beforeEach, describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({
  openTestRequest: vi.fn(),
  finalize: vi.fn(async () => {}),
}));
vi.mock("../../pos/state/cashDrawerApi", () => ({
  cashDrawerApi: api,
  drawerErrorCode: (e: { response?: { error?: string } }) => e?.response?.error ?? "unknown_error",
}));
const toastError = vi.hoisted(() => vi.fn());
vi.mock("../../shell/providers/toast", () => ({ toastError }));

import { loggedTestPulse } from "./drawerTestPulse";

const texts = { refusedTitle: "Refused", refused: (code: string) => `no (${code})` };

describe("logged drawer test pulses", () => {
  beforeEach(() => vi.clearAllMocks());

  it("sends no pulse when the server refuses to log it, and says so", async () => {
    api.openTestRequest.mockRejectedValueOnce({ response: { error: "denied_permission" } });
    const pulse = vi.fn(async () => {});
    expect(await loggedTestPulse(pulse, texts)).toBe("refused");
    expect(pulse).not.toHaveBeenCalled();
    expect(api.finalize).not.toHaveBeenCalled();
    expect(toastError).toHaveBeenCalledWith("Refused", "no (denied_permission)");
  });

  it.each([
    ["ok", async () => {}, [true]],
    ["fail", async () => Promise.reject(new Error("no paper")), [false, "no paper"]],
  ] as const)("closes the logged row after a pulse that ends %s", async (outcome, pulse, args) => {
    api.openTestRequest.mockResolvedValueOnce("log1");
    expect(await loggedTestPulse(pulse, texts, "Front")).toBe(outcome);
    expect(api.openTestRequest).toHaveBeenCalledWith("Front");
    expect(api.finalize).toHaveBeenCalledWith("log1", ...args);
  });
});
