// @vitest-environment jsdom
import { act, cleanup, fireEvent, render as renderInDom, screen } from "@testing-library/react";
import type { ReactElement } from "react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeFetch, listPage } from "./access/testing/fakeFetch";
import { testMember } from "./access/testing/member";
import { useUserStore } from "./access/userStore";
import { useLanguageStore } from "../i18n/translation";
import { StartPage } from "./StartPage";
import type { GateDeps } from "./startupGate";

function fakeDeps(stored: Record<string, unknown> = {}, healthy = true) {
  const data = new Map(Object.entries(stored));
  const calls: string[] = [];
  const deps: GateDeps = {
    store: {
      getItem: async <T,>(key: string) => (data.has(key) ? (data.get(key) as T) : null),
      setItem: async (key, value) => void data.set(key, value),
      removeItem: async (key) => void data.delete(key),
    },
    inHost: true,
    invoke: async (command) => {
      calls.push(command);
      return command === "get_local_ip" ? "192.168.1.7" : null;
    },
    updatePbUrl: (text) => text,
    baseUrl: () => "http://127.0.0.1:8090",
    waitForHealth: async () => healthy,
  };
  return { deps, data, calls };
}

const staff = [{ id: "a1", name: "Sara Ali", role: "cashier", is_active: true }];

// The sign-in form navigates and loads its staff list from the data server.
function render(page: ReactElement) {
  const router = createMemoryRouter([{ path: "/", element: page }], { initialEntries: ["/"] });
  return renderInDom(<RouterProvider router={router} />);
}

beforeEach(() => {
  installFakeFetch().answerWith((req) =>
    req.path === "/api/collections/users/records"
      ? { status: 200, body: listPage(staff) }
      : { status: 404, body: {} },
  );
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  act(() => useLanguageStore.getState().setLanguage("en"));
});

describe("StartPage", () => {
  it("sends a signed-in user on to the till without the gate or the sign-in", async () => {
    const { deps, calls } = fakeDeps();
    useUserStore.setState({ currentUser: testMember({ role: "cashier" }) });
    const router = createMemoryRouter(
      [
        { path: "/", element: <StartPage deps={deps} /> },
        { path: "/pos", element: <p>till</p> },
      ],
      { initialEntries: ["/"] },
    );
    renderInDom(<RouterProvider router={router} />);
    await screen.findByText("till");
    expect(router.state.location.pathname).toBe("/pos");
    expect(router.state.historyAction).toBe("REPLACE");
    expect(calls).toEqual([]);
    useUserStore.setState({ currentUser: null });
  });

  it("a first start chooses Server, waits for health and reaches sign-in with the IP line", async () => {
    const { deps, data, calls } = fakeDeps();
    render(<StartPage deps={deps} />);
    await screen.findByText("How are you running this app?");
    expect((screen.getByRole("button", { name: /Continue/ }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    fireEvent.click(screen.getByRole("radio", { name: /Server/ }));
    fireEvent.click(screen.getByRole("button", { name: /Continue/ }));
    await screen.findByTestId("signin-step");
    expect(await screen.findByText("192.168.1.7:8090")).toBeTruthy();
    expect(screen.getByRole("button", { name: /Server Mode · Change/ })).toBeTruthy();
    expect(calls).toEqual([
      "set_server_mode",
      "stop_pocketbase",
      "start_pocketbase",
      "get_local_ip",
    ]);
    expect(data.get("app_mode")).toBe("server");
  });

  it("a slow local server shows Retry and Change, and Change returns to the role choice", async () => {
    const { deps, data } = fakeDeps(
      { app_mode: "server", quenzo_mode_setup_completed: true },
      false,
    );
    render(<StartPage deps={deps} />);
    await screen.findByTestId("gate-failed");
    expect(data.get("app_mode")).toBe("server");
    fireEvent.click(screen.getByRole("button", { name: "Change" }));
    await screen.findByTestId("gate-mode");
    expect(data.has("app_mode")).toBe(false);
  });

  it("the client's dialog refuses an invalid address and connects a valid one", async () => {
    const { deps, data } = fakeDeps();
    render(<StartPage deps={deps} />);
    fireEvent.click(await screen.findByRole("radio", { name: /Client/ }));
    fireEvent.click(screen.getByRole("button", { name: /Continue/ }));
    const field = await screen.findByLabelText("Backend Server Address");
    fireEvent.change(field, { target: { value: "10.0.0.300" } });
    expect(screen.getByRole("alert").textContent).toContain("Enter a valid address");
    fireEvent.keyDown(field, { key: "Enter" });
    expect(data.has("pb_server_url")).toBe(false);
    fireEvent.change(field, { target: { value: "192.168.1.20" } });
    fireEvent.click(screen.getByRole("button", { name: "Connect" }));
    await screen.findByTestId("signin-step");
    expect(data.get("pb_server_url")).toBe("http://192.168.1.20:8090");
    expect(screen.getByRole("button", { name: /Client Mode · Change/ })).toBeTruthy();
  });

  it("Arabic turns the panel right to left and translates it", async () => {
    const { deps } = fakeDeps();
    render(<StartPage deps={deps} />);
    await screen.findByTestId("gate-mode");
    act(() => useLanguageStore.getState().setLanguage("ar"));
    expect(screen.getByTestId("gate-panel").getAttribute("dir")).toBe("rtl");
    expect(screen.getByText("كيف تستخدم هذا التطبيق؟")).toBeTruthy();
  });
});
