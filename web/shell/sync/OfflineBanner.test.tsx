// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { OfflineBanner } from "./OfflineBanner";

const serverMode = vi.hoisted(() => ({ on: false }));
vi.mock("../cloud/cloudBridge", () => ({ isServerTerminal: async () => serverMode.on }));

afterEach(cleanup);

describe("the offline marker", () => {
  it.each([
    [false, "Offline: the data server is not answering."],
    [true, "Offline: this terminal's own data server stopped."],
  ])("on a server terminal %s it says whose server is gone", async (own, text) => {
    serverMode.on = own;
    render(<OfflineBanner hostStatus={own ? "Starting it again (1 of 3)" : undefined} />);
    await screen.findByText(new RegExp(`^${text.replace(/[.()]/g, "\\$&")}`));
    expect(screen.queryByTestId("offline-banner-host")?.textContent ?? null).toBe(
      own ? "Starting it again (1 of 3)" : null,
    );
  });

  it("lets clicks through and stays off the top bar", () => {
    render(<OfflineBanner />);
    const classes = screen.getByTestId("offline-banner").className.split(" ");
    expect(classes).toEqual(expect.arrayContaining(["pointer-events-none", "bottom-4"]));
    expect(classes).not.toContain("top-0");
  });
});
