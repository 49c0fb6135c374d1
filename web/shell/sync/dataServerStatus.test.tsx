// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { EventHandler } from "../bridge";
import { useConnectionStore } from "./connection";
import type { DataServerStatus } from "./dataServerStatus";

const listeners = new Map<string, EventHandler<unknown>>();
vi.mock("../bridge", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../bridge")>()),
  isDesktopHost: true,
  listen: async (event: string, handler: EventHandler<unknown>) => {
    listeners.set(event, handler);
    return async () => void listeners.delete(event);
  },
}));

const { SyncStatusBanner } = await import("./SyncStatusBanner");
const { useDataServerStatusText } = await import("./dataServerStatus");

// The banner as PocketBaseInit gives it the host's line.
function ServerTerminalBanner() {
  return (
    <SyncStatusBanner onRetry={() => {}} hostStatus={useDataServerStatusText() || undefined} />
  );
}

function send(state: DataServerStatus["state"], attempt: number, retry = 0) {
  const payload = {
    state,
    attempt,
    max_attempts: 3,
    retry_in_seconds: retry,
    code: `data_server_${state}`,
    message: "English from the host",
  };
  act(() => listeners.get("data-server-status")!({ event: "data-server-status", id: 1, payload }));
}

const line = () => screen.queryByTestId("offline-banner-host")?.textContent ?? null;

beforeEach(() => useConnectionStore.setState({ online: false }));
afterEach(() => {
  cleanup();
  useConnectionStore.setState({ online: true });
});

describe("the offline banner on the server terminal", () => {
  it("says what the host does with its stopped data server, try by try", async () => {
    render(<ServerTerminalBanner />);
    await vi.waitFor(() => expect(listeners.has("data-server-status")).toBe(true));
    expect(line()).toBeNull();

    const cases: [DataServerStatus["state"], number, number, string | null][] = [
      [
        "stopped",
        1,
        2,
        "This terminal's data server stopped. Starting it again in 2 s (try 1 of 3).",
      ],
      ["starting", 1, 0, "Starting this terminal's data server again (try 1 of 3)…"],
      ["back", 1, 0, null],
      [
        "gave_up",
        3,
        0,
        "This terminal's data server stopped and could not be started again. Restart Quenzo.",
      ],
    ];
    for (const [state, attempt, retry, text] of cases) {
      send(state, attempt, retry);
      expect(line(), state).toBe(text);
    }
    expect(screen.getByTestId("offline-banner").textContent).toMatch(/^Offline: /);
  });
});
