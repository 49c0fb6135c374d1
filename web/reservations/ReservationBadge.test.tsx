// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { testMember } from "../shell/access/testing/member";
import { useUserStore } from "../shell/access/userStore";
import { localDay } from "../shell/header/reservationSummary";
import { useLanguageStore } from "../i18n/translation";
import { ReservationBadge } from "./ReservationBadge";
import { useReservationStore } from "./useReservationStore";

type Stored = ReturnType<typeof useReservationStore.getState>["reservations"][number];
const today = localDay();
const booking = (status: string, partySize: number, date = today) =>
  ({ id: `${status}-${partySize}-${date}`, status, partySize, date }) as unknown as Stored;

function mount(reservations: Stored[]) {
  // The badge loads today's bookings on mount; the test gives them instead of the data server.
  useReservationStore.setState({
    reservations,
    fetchReservations: async () => {},
    subscribeToReservations: async () => () => {},
  });
  const router = createMemoryRouter(
    [
      { path: "/dashboard", element: <ReservationBadge /> },
      { path: "/reservations", element: <p>bookings</p> },
    ],
    { initialEntries: ["/dashboard"] },
  );
  render(<RouterProvider router={router} />);
  return router;
}

beforeEach(() => {
  useLanguageStore.setState({ language: "en" });
  useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
});
afterEach(() => cleanup());

describe("the header's bookings badge", () => {
  it("shows today's activity on two lines and leads to the bookings", async () => {
    const router = mount([
      booking("pending", 2),
      booking("assigned", 4),
      booking("Pending", 3),
      booking("cancelled", 6),
      booking("pending", 5, "2000-01-01"),
    ]);
    expect(screen.getByTestId("reservation-badge-total").textContent).toBe("3");
    expect(screen.getByText("Today's Activity")).toBeTruthy();
    expect(screen.getByTestId("reservation-badge-summary").textContent).toBe("3 (1P / 1A) • 9 G");
    fireEvent.click(screen.getByTestId("reservation-badge"));
    await screen.findByText("bookings");
    expect(router.state.location.pathname).toBe("/reservations");
  });

  it("reads the two lines in the chosen language", () => {
    useLanguageStore.setState({ language: "fr" });
    mount([booking("pending", 2)]);
    expect(screen.getByText("Activité du jour")).toBeTruthy();
    expect(screen.getByTestId("reservation-badge-summary").textContent).toBe(
      "1 (1 att. / 0 ass.) • 2 cv.",
    );
  });

  it.each([
    ["no booking today", [booking("pending", 2, "2000-01-01")]],
    ["only closed bookings", [booking("cancelled", 2), booking("completed", 2)]],
  ])("is absent with %s", (_case, reservations) => {
    mount(reservations);
    expect(screen.queryByTestId("reservation-badge")).toBeNull();
  });
});
