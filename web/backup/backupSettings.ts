import { useSettingsStore } from "../settings/useSettingsStore";
import { isDesktopHost } from "./backupApi";
import { changeAutoBackup, useAutoBackupStore } from "./autoBackupStore";

/** The two preferences the backup screens read and change, and whether they are loaded. */
export interface BackupSettings {
  defaultBackupFolder: string;
  autoBackupOnExit: boolean;
  settingsLoaded: boolean;
  setDefaultBackupFolder: (folder: string) => unknown;
  setAutoBackupOnExit: (on: boolean) => unknown;
}

/**
 * In the desktop program the host's automatic-backup file is their one owner
 * (`autoBackupStore`); a plain browser has no host and keeps them in the device settings.
 */
export function useBackupSettings(): BackupSettings {
  const defaultBackupFolder = useSettingsStore((s) => s.defaultBackupFolder);
  const autoBackupOnExit = useSettingsStore((s) => s.autoBackupOnExit);
  const settingsLoaded = useSettingsStore((s) => s.settingsLoaded);
  const setDefaultBackupFolder = useSettingsStore((s) => s.setDefaultBackupFolder);
  const setAutoBackupOnExit = useSettingsStore((s) => s.setAutoBackupOnExit);
  const host = useAutoBackupStore();
  if (isDesktopHost) {
    return {
      defaultBackupFolder: host.folder,
      autoBackupOnExit: host.enabled,
      settingsLoaded: host.loaded,
      setDefaultBackupFolder: (folder) => changeAutoBackup({ folder }),
      setAutoBackupOnExit: (on) => changeAutoBackup({ enabled: on }),
    };
  }
  return {
    defaultBackupFolder: defaultBackupFolder ?? "",
    autoBackupOnExit: autoBackupOnExit === true,
    settingsLoaded,
    setDefaultBackupFolder,
    setAutoBackupOnExit,
  };
}
