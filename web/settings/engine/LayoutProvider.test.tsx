// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DeviceStore } from "../../shell/sqlStorage";
import { resetSettingsStore, setSettingsDeviceStore, useSettingsStore } from "../useSettingsStore";
import { LayoutProvider, useLayoutConfig } from "./LayoutProvider";

const memory: DeviceStore = {
  getItem: async () => null,
  setItem: async () => {},
  removeItem: async () => {},
};
const wrapper = ({ children }: { children: ReactNode }) => (
  <LayoutProvider>{children}</LayoutProvider>
);

const realSetPrintConfigs = useSettingsStore.getState().setPrintConfigs;

describe("layout drafts and their autosave", () => {
  let writes: string[];
  beforeEach(() => {
    vi.useFakeTimers();
    resetSettingsStore();
    setSettingsDeviceStore(memory);
    writes = [];
    useSettingsStore.setState({
      setPrintConfigs: (kind, config) => {
        writes.push(kind);
        return realSetPrintConfigs(kind, config);
      },
    });
  });
  afterEach(() => vi.useRealTimers());

  const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

  it("writes three quick edits as one save of all three layouts, then reads back the normaliser's", async () => {
    const { result } = renderHook(useLayoutConfig, { wrapper });
    act(() => result.current.updateDraftConfig("receipt", { baseFontSize: 13 }));
    await advance(300);
    act(() => result.current.updateDraftConfig("invoice", { printerType: "80mm" }));
    await advance(300);
    act(() => result.current.updateDraftConfig("receipt", { watermark: null }));
    expect(result.current.draftConfigs.invoice.printerType).toBe("80mm");
    expect(result.current.saveStatus).toBe("saving");
    await advance(600);
    expect(writes).toEqual(["receipt", "invoice", "kitchen"]);
    await advance(500);
    expect(result.current.saveStatus).toBe("saved");
    expect(result.current.draftConfigs.invoice.printerType).toBe("A4");
    const stored = useSettingsStore.getState().printConfigs;
    expect(stored.receipt).toMatchObject({ baseFontSize: 13, watermark: null });
    await advance(2500);
    expect(result.current.saveStatus).toBe("idle");
  });

  it("saves at once when asked, before the timer", async () => {
    const { result } = renderHook(useLayoutConfig, { wrapper });
    act(() => result.current.updateDraftConfig("kitchen", { showCashierName: false }));
    await advance(100);
    act(() => result.current.forceRetrySave());
    await advance(0);
    expect(writes).toEqual(["receipt", "invoice", "kitchen"]);
    expect(useSettingsStore.getState().printConfigs.kitchen).toMatchObject({
      showCashierName: false,
    });
    await advance(1000);
    expect(writes).toHaveLength(3);
  });

  it("is refused outside its provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(useLayoutConfig)).toThrow(
      "useLayoutConfig must be used within LayoutProvider",
    );
  });
});
