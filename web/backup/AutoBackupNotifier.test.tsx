// @vitest-environment jsdom
import { act, cleanup, render, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useToastStore } from "../shell/providers/toast";
import { useSettingsStore } from "../settings/useSettingsStore";
import { installEventHost } from "./testing/eventHost";
import { desktopHost } from "./testing/desktopHost";

vi.mock("../shell/bridge", async (importOriginal) =>
  (await import("./testing/desktopHost")).switchableBridge(importOriginal),
);

const { AutoBackupNotifier } = await import("./AutoBackupNotifier");
const { useAutoBackupStore } = await import("./autoBackupStore");
const { useBackupSettings } = await import("./backupSettings");

let fake: ReturnType<typeof installEventHost>;
let held: { enabled: boolean; folder: string };
let refusal: string | null;

beforeEach(() => {
  desktopHost.inHost = true;
  useToastStore.setState({ toasts: [] });
  useAutoBackupStore.setState({ enabled: true, folder: "", loaded: false });
  useSettingsStore.setState({ defaultBackupFolder: "", autoBackupOnExit: true });
  held = { enabled: true, folder: "D:\\Backups" };
  refusal = null;
  fake = installEventHost({
    get_auto_backup_config: () => held,
    set_auto_backup_config: (args) => {
      if (refusal) throw refusal;
      held = args as typeof held;
      return null;
    },
  });
});
afterEach(() => {
  cleanup();
  fake.uninstall();
});

const sent = () =>
  fake.calls.filter((c) => c.command === "set_auto_backup_config").map((c) => c.args);

describe("the automatic backup's settings", () => {
  it("are what the host holds, and a restored settings database does not move them", async () => {
    render(<AutoBackupNotifier />);
    await waitFor(() => expect(useAutoBackupStore.getState().loaded).toBe(true));
    const { result } = renderHook(() => useBackupSettings());
    expect(result.current.defaultBackupFolder).toBe("D:\\Backups");
    expect(result.current.autoBackupOnExit).toBe(true);
    // The device settings came back from a restore naming another folder: nothing is sent.
    act(() => useSettingsStore.setState({ defaultBackupFolder: "E:\\Old", settingsLoaded: true }));
    await new Promise((r) => setTimeout(r, 10));
    expect(sent()).toEqual([]);
    expect(result.current.defaultBackupFolder).toBe("D:\\Backups");
    // The last exit backup is told on the dashboard, not here.
    expect(fake.commands()).not.toContain("take_auto_backup_result");
  });

  it("change through the host, and a refusal keeps the host's values and says why", async () => {
    render(<AutoBackupNotifier />);
    await waitFor(() => expect(useAutoBackupStore.getState().loaded).toBe(true));
    const { result } = renderHook(() => useBackupSettings());
    await act(async () => void (await result.current.setAutoBackupOnExit(false)));
    expect(sent()).toEqual([{ enabled: false, folder: "D:\\Backups" }]);
    expect(result.current.autoBackupOnExit).toBe(false);

    refusal = "Choose the backup folder with the folder picker.";
    await act(async () => void (await result.current.setDefaultBackupFolder("F:\\Typed")));
    expect(result.current.defaultBackupFolder).toBe("D:\\Backups");
    expect(useToastStore.getState().toasts[0]).toMatchObject({
      title: "The automatic backup was not changed; it keeps its folder and setting.",
      description: "Choose the backup folder with the folder picker.",
      variant: "destructive",
    });
  });

  it("stay the device's own outside the host", async () => {
    desktopHost.inHost = false;
    fake.calls.length = 0;
    render(<AutoBackupNotifier />);
    useSettingsStore.setState({ defaultBackupFolder: "/home/me/b", settingsLoaded: true });
    const { result } = renderHook(() => useBackupSettings());
    expect(result.current.defaultBackupFolder).toBe("/home/me/b");
    expect(fake.calls).toEqual([]);
  });
});
