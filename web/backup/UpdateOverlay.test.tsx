// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installEventHost } from "./testing/eventHost";
import { desktopHost } from "./testing/desktopHost";
import { useLanguageStore } from "../i18n/translation";

vi.mock("../shell/bridge", async (importOriginal) =>
  (await import("./testing/desktopHost")).switchableBridge(importOriginal),
);

const { UpdateOverlay } = await import("./UpdateOverlay");

const MiB = 1024 * 1024;
const OFFER = { rid: 7, version: "2.1.0", currentVersion: "2.0.1", date: null, body: "" };

let fake: ReturnType<typeof installEventHost>;
let finishDownload: (failure?: unknown) => void;

beforeEach(() => {
  desktopHost.inHost = true;
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  fake = installEventHost({
    get_app_version: () => "2.0.1",
    "plugin:updater|check": () => OFFER,
    backup_databases: () => "/data/backups/backup_1718000000",
    "plugin:updater|download_and_install": () =>
      new Promise((resolve, reject) => {
        finishDownload = (failure) => (failure === undefined ? resolve(null) : reject(failure));
      }),
    "plugin:process|restart": () => null,
  });
});
afterEach(() => {
  cleanup();
  fake.uninstall();
  vi.useRealTimers();
  vi.restoreAllMocks();
  useLanguageStore.setState({ language: "en" });
});

const feed = (event: string, data: unknown, rid = OFFER.rid) =>
  act(() => fake.emit("updater-download", { rid, event, data }));
const app = () => (
  <UpdateOverlay>
    <p data-testid="the-app">till</p>
  </UpdateOverlay>
);
const text = (id: string) => screen.queryByTestId(id)?.textContent ?? null;

async function downloading() {
  render(app());
  await waitFor(() => expect(fake.listening("updater-download")).toBe(1));
  expect(screen.queryByTestId("the-app")).toBeNull();
  expect(fake.commands().indexOf("backup_databases")).toBeLessThan(
    fake.commands().indexOf("plugin:updater|download_and_install"),
  );
  expect(fake.calls.find((c) => c.command === "plugin:updater|download_and_install")?.args).toEqual(
    {
      rid: 7,
    },
  );
}

describe("the mandatory update", () => {
  it("shows the percent and megabytes received, then offers the relaunch", async () => {
    await downloading();
    feed("Started", { contentLength: 20 * MiB });
    expect(text("update-percent")).toBe("0%");
    expect(text("update-size")).toBe("0.0 / 20.0 MB");
    feed("Progress", { chunkLength: 2 * MiB });
    feed("Progress", { chunkLength: 3 * MiB });
    feed("Progress", { chunkLength: 9 * MiB }, 8);
    expect(text("update-percent")).toBe("25%");
    expect(text("update-size")).toBe("5.0 / 20.0 MB");
    feed("Finished", {});
    await act(async () => finishDownload());
    fireEvent.click(screen.getByTestId("update-relaunch"));
    await waitFor(() => expect(fake.commands()).toContain("plugin:process|restart"));
  });

  it("without an announced size keeps the percent at 0 and shows no megabytes", async () => {
    await downloading();
    feed("Started", { contentLength: null });
    feed("Progress", { chunkLength: 5 * MiB });
    expect(text("update-percent")).toBe("0%");
    expect(text("update-size")).toBeNull();
  });

  it("lets the application run when the first check fails", async () => {
    fake.answer("plugin:updater|check", () => Promise.reject("error sending request"));
    render(app());
    await waitFor(() => expect(fake.commands()).toContain("plugin:updater|check"));
    await act(async () => {});
    expect(screen.getByTestId("the-app")).toBeTruthy();
    expect(screen.queryByTestId("update-overlay")).toBeNull();
    expect(fake.commands()).not.toContain("backup_databases");
  });

  it("never downloads when the copy of the data fails", async () => {
    fake.answer("backup_databases", () => Promise.reject("Failed to backup pb_data: denied"));
    render(app());
    await waitFor(() =>
      expect(text("update-error")).toBe("Database backup failed. Update aborted to protect data."),
    );
    expect(fake.commands()).not.toContain("plugin:updater|download_and_install");
  });

  it("reads in the reader's language, a coded host failure by its code", async () => {
    useLanguageStore.setState({ language: "fr" });
    render(app());
    await waitFor(() => expect(fake.listening("updater-download")).toBe(1));
    await act(async () =>
      finishDownload("update_failed: Installer exited with status 3 (disk full)"),
    );
    expect(text("update-error")).toBe(
      "La mise à jour n'a pas pu être installée. Le détail figure dans le journal du terminal.",
    );
    expect(text("update-countdown")).toBe("Nouvelle tentative dans 5 secondes...");
    expect(screen.getByRole("heading").textContent).toBe("Mise à jour de Quenzo POS");
  });

  it("retries a failed download five seconds later, from the copy of the data", async () => {
    vi.useFakeTimers();
    const flush = () => act(() => vi.advanceTimersByTimeAsync(0));
    render(app());
    await flush();
    expect(fake.listening("updater-download")).toBe(1);
    await act(async () => finishDownload("connection reset"));
    expect(text("update-error")).toBe("Update failed");
    expect(text("update-countdown")).toBe("Retrying in 5 seconds...");
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(text("update-countdown")).toBe("Retrying in 4 seconds...");
    const before = fake.commands().length;
    await act(() => vi.advanceTimersByTimeAsync(4000));
    await flush();
    expect(fake.commands().slice(before)).toEqual([
      "plugin:updater|check",
      "backup_databases",
      "plugin:updater|download_and_install",
    ]);
  });
});
