// @vitest-environment jsdom
import { act, cleanup, render, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useToastStore } from "../shell/providers/toast";
import { useSettingsStore } from "../settings/useSettingsStore";
import { installEventHost } from "./testing/eventHost";
import { desktopHost } from "./testing/desktopHost";

vi.mock("../shell/bridge", async (importOriginal) =>
  (await import("./testing/desktopHost")).switchableBridge(importOriginal),
);

const { AutoBackupNotifier } = await import("./AutoBackupNotifier");

let fake: ReturnType<typeof installEventHost>;
let lastOutcome: unknown;

beforeEach(() => {
  desktopHost.inHost = true;
  useToastStore.setState({ toasts: [] });
  useSettingsStore.setState({
    defaultBackupFolder: "",
    autoBackupOnExit: true,
    settingsLoaded: false,
  });
  lastOutcome = null;
  fake = installEventHost({
    get_auto_backup_config: () => ({ enabled: true, folder: "D:\\Backups" }),
    set_auto_backup_config: () => null,
    take_auto_backup_result: () => lastOutcome,
  });
});
afterEach(() => {
  cleanup();
  fake.uninstall();
});

const sent = () =>
  fake.calls.filter((c) => c.command === "set_auto_backup_config").map((c) => c.args);

describe("AutoBackupNotifier", () => {
  it("sends nothing before the settings load, then keeps the host's folder", async () => {
    render(<AutoBackupNotifier />);
    await waitFor(() => expect(fake.commands()).toContain("take_auto_backup_result"));
    expect(sent()).toEqual([]);
    act(() => useSettingsStore.setState({ settingsLoaded: true }));
    await waitFor(() => expect(sent()).toEqual([{ enabled: true, folder: "D:\\Backups" }]));
    expect(useSettingsStore.getState().defaultBackupFolder).toBe("D:\\Backups");
  });

  it("sends the device's own folder and every later change", async () => {
    useSettingsStore.setState({ defaultBackupFolder: "E:\\Mine", settingsLoaded: true });
    render(<AutoBackupNotifier />);
    await waitFor(() => expect(sent()).toEqual([{ enabled: true, folder: "E:\\Mine" }]));
    act(() => useSettingsStore.setState({ autoBackupOnExit: false }));
    await waitFor(() => expect(sent()).toHaveLength(2));
    expect(sent()[1]).toEqual({ enabled: false, folder: "E:\\Mine" });
    expect(useSettingsStore.getState().defaultBackupFolder).toBe("E:\\Mine");
  });

  it.each([
    [
      { status: "error", error: "disk full", file: "" },
      { title: "The automatic backup on last exit failed: disk full", variant: "destructive" },
    ],
    [
      { status: "skipped_no_folder", error: "", file: "" },
      {
        title:
          "Automatic backup was skipped — no folder was chosen. Set one in Settings → Backup & Restore.",
      },
    ],
  ])("reports the last exit backup %j once", async (outcome, toast) => {
    lastOutcome = outcome;
    render(<AutoBackupNotifier />);
    await waitFor(() => expect(useToastStore.getState().toasts).toHaveLength(1));
    expect(useToastStore.getState().toasts[0]).toMatchObject(toast);
  });

  it("shows nothing after a good exit backup, nor outside the host", async () => {
    lastOutcome = { status: "ok", error: "", file: "D:\\Backups\\quenzo-autobackup.qbk" };
    render(<AutoBackupNotifier />);
    await waitFor(() => expect(fake.commands()).toContain("take_auto_backup_result"));
    cleanup();
    desktopHost.inHost = false;
    fake.calls.length = 0;
    render(<AutoBackupNotifier />);
    act(() => useSettingsStore.setState({ settingsLoaded: true }));
    await new Promise((r) => setTimeout(r, 10));
    expect(fake.calls).toEqual([]);
    expect(useToastStore.getState().toasts).toEqual([]);
  });
});
