// The automatic backup's switch and folder as the host holds them in auto_backup.json, the one
// owner: the screens show these, change them through the host, and show its refusal. A settings
// database brought back by a restore never moves them.
import { create } from "zustand";
import { getTranslator, useLanguageStore } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import { backupApi } from "./backupApi";

export interface AutoBackupState {
  enabled: boolean;
  folder: string;
  loaded: boolean;
}

export const useAutoBackupStore = create<AutoBackupState>(() => ({
  enabled: true,
  folder: "",
  loaded: false,
}));

/** Reads what the host holds (at start, and again after a refusal). */
export async function loadAutoBackup(): Promise<void> {
  const config = await backupApi.getAutoBackupConfig();
  useAutoBackupStore.setState({ ...(config ?? {}), loaded: true });
}

/** Asks the host for the change; on a refusal the screen keeps the host's values and says why. */
export async function changeAutoBackup(change: Partial<Omit<AutoBackupState, "loaded">>) {
  const { enabled, folder } = { ...useAutoBackupStore.getState(), ...change };
  try {
    await backupApi.setAutoBackupConfig(enabled, folder);
    useAutoBackupStore.setState({ enabled, folder });
  } catch (refusal) {
    const t = getTranslator(useLanguageStore.getState().language);
    toast({
      title: t(
        "settings.backup.auto_config_refused",
        "The automatic backup was not changed; it keeps its folder and setting.",
      ),
      description: String(refusal),
      variant: "destructive",
    });
    await loadAutoBackup();
  }
}
