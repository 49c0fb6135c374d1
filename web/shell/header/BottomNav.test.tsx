// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { testMember } from "../access/testing/member";
import { useUserStore } from "../access/userStore";
import { BottomNav } from "./BottomNav";
import { MoreMenuModal } from "../../app/header/MoreMenuModal";
import { useModalStore } from "./useModalStore";

function mount(path: string) {
  const router = createMemoryRouter(
    [
      {
        path: "/orders/view",
        element: (
          <>
            <BottomNav />
            <MoreMenuModal />
          </>
        ),
      },
      { path: "/staff", element: <p>staff screen</p> },
    ],
    { initialEntries: [path] },
  );
  render(<RouterProvider router={router} />);
  return router;
}

beforeEach(() => {
  useModalStore.setState({ isMoreModalOpen: false, isCashDrawerModalOpen: false });
});
afterEach(() => cleanup());

describe("BottomNav", () => {
  it("marks Orders active below /orders and shows a cashier the four entries and More", () => {
    useUserStore.setState({
      currentUser: testMember({ permissions: ["view_dashboard", "invoice_view", "pos_add_item"] }),
    });
    mount("/orders/view");
    expect(screen.getByRole("link", { name: /Orders/ }).getAttribute("aria-current")).toBe("page");
    expect(screen.getByRole("link", { name: /Home/ }).getAttribute("aria-current")).toBeNull();
    expect(screen.getAllByRole("link")).toHaveLength(4);
  });

  it("More opens the menu; a tile closes it and leads to its screen", async () => {
    useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
    const router = mount("/orders/view");
    fireEvent.click(screen.getByRole("button", { name: /More/ }));
    await screen.findByTestId("more-menu");
    fireEvent.click(screen.getByText("Staff Users"));
    await waitFor(() => expect(router.state.location.pathname).toBe("/staff"));
    expect(useModalStore.getState().isMoreModalOpen).toBe(false);
  });

  it("opening the cash-session dialog closes the More menu in the same step", () => {
    useModalStore.getState().openMoreModal();
    useModalStore.getState().openCashDrawerModal();
    expect(useModalStore.getState()).toMatchObject({
      isMoreModalOpen: false,
      isCashDrawerModalOpen: true,
    });
  });
});
