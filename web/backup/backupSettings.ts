import { useSettingsStore } from "../settings/useSettingsStore";

/** The two device preferences the backup screens read and change, and whether they are loaded. */
export interface BackupSettings {
  defaultBackupFolder: string;
  autoBackupOnExit: boolean;
  settingsLoaded: boolean;
  setDefaultBackupFolder: (folder: string) => unknown;
  setAutoBackupOnExit: (on: boolean) => unknown;
}

export function useBackupSettings(): BackupSettings {
  const defaultBackupFolder = useSettingsStore((s) => s.defaultBackupFolder);
  const autoBackupOnExit = useSettingsStore((s) => s.autoBackupOnExit);
  const settingsLoaded = useSettingsStore((s) => s.settingsLoaded);
  const setDefaultBackupFolder = useSettingsStore((s) => s.setDefaultBackupFolder);
  const setAutoBackupOnExit = useSettingsStore((s) => s.setAutoBackupOnExit);
  return {
    defaultBackupFolder: defaultBackupFolder ?? "",
    autoBackupOnExit: autoBackupOnExit === true,
    settingsLoaded,
    setDefaultBackupFolder,
    setAutoBackupOnExit,
  };
}
