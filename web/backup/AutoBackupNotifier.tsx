import { useEffect, useState } from "react";
import { getTranslator, useLanguageStore } from "../shell/i18n";
import { toast } from "../shell/providers/toast";
import { backupApi, isDesktopHost, type AutoBackupConfig } from "./backupApi";
import { useBackupSettings } from "./backupSettings";
import { hostText, readHostText } from "../shell/hostText";

/**
 * Keeps the host's exit-backup configuration equal to the device settings and reports how the
 * backup at the last exit went. Nothing is sent before the settings have loaded: until then the
 * store holds its defaults, which would wipe the folder the host kept from the last run.
 */
export function AutoBackupNotifier() {
  const settings = useBackupSettings();
  const { defaultBackupFolder, autoBackupOnExit, settingsLoaded, setDefaultBackupFolder } =
    settings;
  const [native, setNative] = useState<{ config: AutoBackupConfig | null } | null>(null);
  const [adopted, setAdopted] = useState(false);

  useEffect(() => {
    if (!isDesktopHost) return;
    let live = true;
    (async () => {
      const config = await backupApi.getAutoBackupConfig();
      if (!live) return;
      setNative({ config });
      const outcome = await backupApi.takeAutoBackupResult();
      if (!live || !outcome) return;
      const t = getTranslator(useLanguageStore.getState().language);
      if (outcome.status === "error") {
        // A reason the host named reads after the headline; an unnamed one is in its log.
        const named = readHostText(outcome.error).code !== "exit_backup_failed";
        toast({
          title: named
            ? t(
                "settings.backup.auto_failed",
                "The automatic backup on last exit failed: {{error}}",
                { error: hostText(outcome.error, t) },
              )
            : hostText(outcome.error, t),
          variant: "destructive",
        });
      } else if (outcome.status === "skipped_no_folder") {
        toast({
          title: t(
            "settings.backup.auto_skipped_no_folder",
            "Automatic backup was skipped — no folder was chosen. Set one in Settings → Backup & Restore.",
          ),
        });
      }
    })();
    return () => {
      live = false;
    };
  }, []);

  // Once both sides are known, a folder the host has and the device settings lack is adopted.
  useEffect(() => {
    if (adopted || !native || !settingsLoaded) return;
    const nativeFolder = native.config?.folder ?? "";
    if (nativeFolder && !defaultBackupFolder) {
      // The store shows the new folder at once; only its save to the device store is awaited.
      try {
        Promise.resolve(setDefaultBackupFolder(nativeFolder)).catch(warnAdoptFailed);
      } catch (error) {
        warnAdoptFailed(error);
      }
    }
    setAdopted(true);
  }, [adopted, native, settingsLoaded, defaultBackupFolder, setDefaultBackupFolder]);

  useEffect(() => {
    if (!adopted) return;
    backupApi.setAutoBackupConfig(autoBackupOnExit, defaultBackupFolder);
  }, [adopted, autoBackupOnExit, defaultBackupFolder]);

  return null;
}

function warnAdoptFailed(error: unknown) {
  console.warn("[auto-backup] Could not keep the host's folder as the default:", error);
}
