// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installEventHost } from "./testing/eventHost";
import { desktopHost } from "./testing/desktopHost";

vi.mock("../shell/bridge", async (importOriginal) =>
  (await import("./testing/desktopHost")).switchableBridge(importOriginal),
);
vi.mock("./confirmFields", async (importOriginal) =>
  (await import("./testing/desktopHost")).recordedRestart(importOriginal),
);

const { ReviewBanner } = await import("./ReviewBanner");
const { restartAfter } = await import("./confirmFields");

let fake: ReturnType<typeof installEventHost>;
const reviewing = (returnPath: string) => ({
  reviewing: true,
  exercise_name: "Year 2024/25",
  return_qbk_path: returnPath,
});

beforeEach(() => {
  desktopHost.inHost = true;
  vi.mocked(restartAfter).mockClear();
  fake = installEventHost({
    get_review_state: () => reviewing("/media/usb/quenzo-live-return-1.qbk"),
    restore_backup: () => ({ ok: true, manifest: {}, warnings: [] }),
    clear_review_state: () => null,
  });
});
afterEach(() => {
  cleanup();
  fake.uninstall();
});

describe("the review banner", () => {
  it("shows nothing without a review under way", async () => {
    fake.answer("get_review_state", () => null);
    const { container } = render(<ReviewBanner />);
    await waitFor(() => expect(fake.commands()).toContain("get_review_state"));
    expect(container.innerHTML).toBe("");
  });

  it("names the exercise and returns to the live data, then restarts", async () => {
    render(<ReviewBanner />);
    const banner = await screen.findByTestId("review-banner");
    expect(banner.textContent).toContain('Reviewing archived exercise "Year 2024/25" (read-only)');
    fireEvent.click(screen.getByTestId("review-return"));
    await waitFor(() => expect(restartAfter).toHaveBeenCalledWith(3000));
    expect(fake.commands()).toEqual(["get_review_state", "restore_backup", "clear_review_state"]);
    expect(fake.calls[1].args).toEqual({ qbkPath: "/media/usb/quenzo-live-return-1.qbk" });
  });

  it("with no return point only clears the review and restarts", async () => {
    fake.answer("get_review_state", () => reviewing(""));
    render(<ReviewBanner />);
    fireEvent.click(await screen.findByTestId("review-return"));
    await waitFor(() => expect(restartAfter).toHaveBeenCalled());
    expect(fake.commands()).toEqual(["get_review_state", "clear_review_state"]);
  });

  it("stays with its button usable again when the return fails", async () => {
    fake.answer("restore_backup", () =>
      Promise.reject("Restore failed and your data was rolled back: x"),
    );
    vi.spyOn(console, "warn").mockImplementation(() => {});
    render(<ReviewBanner />);
    const button = (await screen.findByTestId("review-return")) as HTMLButtonElement;
    fireEvent.click(button);
    await waitFor(() => expect(button.disabled).toBe(false));
    expect(fake.commands()).not.toContain("clear_review_state");
    expect(screen.getByTestId("review-banner")).toBeTruthy();
    expect(restartAfter).not.toHaveBeenCalled();
  });
});
