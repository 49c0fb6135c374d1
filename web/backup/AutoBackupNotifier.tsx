import { useEffect } from "react";
import { isDesktopHost } from "./backupApi";
import { loadAutoBackup } from "./autoBackupStore";

/**
 * Reads the host's automatic-backup switch and folder once the program starts: the host's file
 * is their one owner, so nothing is pushed from the page's settings (a restored settings
 * database never moves them). How the last exit backup went is told on the dashboard
 * (`BackupNotices`) until a member who manages backups has seen it.
 */
export function AutoBackupNotifier() {
  useEffect(() => {
    if (isDesktopHost) void loadAutoBackup();
  }, []);
  return null;
}
