// @vitest-environment jsdom
import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { DeviceLogEntry } from "./deviceManagers";
import { useDeviceDiagnostics } from "./useDeviceDiagnostics";

describe("a device tab's diagnostics", () => {
  it("clears the log in the manager and on the tab at once", async () => {
    let kept = [{ message: "sent" }] as unknown as DeviceLogEntry[];
    const manager = {
      getStatus: () => "connected",
      // Answers at once, as a manager that is already connected does.
      subscribeStatus: (heard: (status: string) => void) => {
        heard("connected");
        return () => {};
      },
      getLogs: () => kept,
      clearLogs: vi.fn(() => void (kept = [])),
    };
    const { result, unmount } = renderHook(() =>
      useDeviceDiagnostics(
        async () => manager,
        "disconnected",
        () => null,
        null,
      ),
    );
    await waitFor(() => expect(result.current.logs).toHaveLength(1));
    act(() => result.current.clearLogs());
    expect(manager.clearLogs).toHaveBeenCalledOnce();
    expect(result.current.logs).toEqual([]);
    unmount();
  });
});
