// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import appConfig from "@config/app.conf.json";
import { testMember } from "../../shell/access/testing/member";
import { useUserStore } from "../../shell/access/userStore";
import { useLanguageStore } from "../../i18n/translation";
import { chatNumber, supportChatUrl } from "../../shell/header/AboutDialogs";
import { AppHeader } from "./AppHeader";

// The bookings badge reads the data server live; its own tests cover it.
vi.mock("../../reservations/ReservationBadge", () => ({ ReservationBadge: () => null }));

function mount() {
  const router = createMemoryRouter(
    [
      { path: "/dashboard", element: <AppHeader /> },
      { path: "/", element: <p>start</p> },
    ],
    { initialEntries: ["/dashboard"] },
  );
  render(<RouterProvider router={router} />);
  return router;
}

beforeEach(() => {
  useLanguageStore.setState({ language: "en" });
  useUserStore.setState({ currentUser: testMember({ role: "admin", name: "" }) });
});
afterEach(() => cleanup());

describe("AppHeader", () => {
  it("outside the desktop host the Menu holds About Us alone, whose dialog names the version", async () => {
    mount();
    // The menu opens on a press, as a mouse or touch opens it.
    fireEvent.pointerDown(screen.getByRole("button", { name: /Menu/ }), { button: 0 });
    const entries = (await screen.findByText("About Us")).parentElement!.querySelectorAll(
      '[role="menuitem"]',
    );
    expect([...entries].map((b) => b.textContent)).toEqual(["About Us"]);
    fireEvent.click(screen.getByText("About Us"));
    expect((await screen.findByTestId("about-version")).textContent).toBe(
      `Version ${appConfig.version}`,
    );
  });

  it("an unknown stored language shows English as current; a member without a name shows U", () => {
    useLanguageStore.setState({ language: "de" });
    mount();
    expect(screen.getByRole("button", { name: "Language" }).textContent).toContain("English");
    expect(screen.getByText("U")).toBeTruthy();
  });

  it("log-out signs the member out and returns to the start page", async () => {
    const router = mount();
    fireEvent.click(screen.getByRole("button", { name: /Log Out/ }));
    expect(useUserStore.getState().currentUser).toBeNull();
    await screen.findByText("start");
    expect(router.state.location.pathname).toBe("/");
  });

  it("the support chat link carries the number's digits only", () => {
    expect(chatNumber("+1 555 0100 200")).toBe("15550100200");
    expect(supportChatUrl("+1 555 0100 200", "https://chat.example/")).toBe(
      "https://chat.example/15550100200",
    );
  });
});
