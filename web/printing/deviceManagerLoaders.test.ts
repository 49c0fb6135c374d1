import { describe, expect, it, vi } from "vitest";
import { loadCashDrawerManager, loadCustomerDisplayManager } from "../settings/deviceManagers";

describe("the device manager loaders", () => {
  it("hand every caller the one instance of each manager", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    expect(await loadCustomerDisplayManager()).toBeNull();
    await import("./deviceManagerLoaders");
    const display = await loadCustomerDisplayManager();
    const drawer = await loadCashDrawerManager();
    expect(display).toBe((await import("./customerDisplayManager")).customerDisplayManager);
    expect(drawer).toBe((await import("./cashDrawerManager")).cashDrawerManager);
    expect(await loadCustomerDisplayManager()).toBe(display);
    expect(drawer?.getStatus()).toBe("idle");
  });
});
