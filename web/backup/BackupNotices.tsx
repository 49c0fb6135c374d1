import { useEffect, useState } from "react";
import { Link } from "react-router";
import { usePermission } from "../shell/access/usePermission";
import { useTranslation, type Translate } from "../i18n/translation";
import { Callout } from "../ui";
import { backupApi, isDesktopHost, type BackupNotices as Notices } from "./backupApi";
import { hostText } from "../shell/hostText";
import { RecoveryNotice } from "./RecoveryNotice";

export const BACKUP_NOTICES_RIGHT = "settings.backup.manage";

function autoBackupText(last: NonNullable<Notices["autoBackup"]>, t: Translate): string {
  if (last.status === "skipped_no_folder")
    return t(
      "settings.backup.notice_skipped_no_folder",
      "The automatic backup at the last close was skipped: no backup folder was chosen.",
    );
  const reasons = {
    no_room: t(
      "settings.backup.notice_reason_no_room",
      "the backup folder's disk had too little free space",
    ),
    no_backup_folder: t(
      "settings.backup.notice_reason_no_folder",
      "the backup folder could not be found (is the stick plugged in?)",
    ),
    data_server_down: t(
      "settings.backup.notice_reason_server_down",
      "the data server was not answering",
    ),
    failed: t("settings.backup.notice_reason_failed", "the backup could not be written"),
  };
  return t("settings.backup.auto_failed", "The automatic backup on last exit failed: {{error}}", {
    error: reasons[last.code || "failed"] ?? reasons.failed,
  });
}

/**
 * On the dashboard: a failed or skipped exit backup and an interrupted restore's note, until a
 * member who manages backups has seen them here.
 */
export function BackupNotices() {
  const { t } = useTranslation();
  const { check, isMounted } = usePermission();
  const allowed = isMounted && check(BACKUP_NOTICES_RIGHT);
  const [notices, setNotices] = useState<Notices | null>(null);

  useEffect(() => {
    if (!isDesktopHost || !allowed) return;
    let live = true;
    void backupApi.backupNotices().then((answer) => {
      if (!live || !answer || (!answer.autoBackup && !answer.restoreRecovery)) return;
      setNotices(answer);
      void backupApi.backupNoticesSeen();
    });
    return () => {
      live = false;
    };
  }, [allowed]);

  if (!notices) return null;
  const last = notices.autoBackup;
  return (
    <div className="flex flex-col gap-2 px-gutter pt-3" data-testid="backup-notices">
      {last && (
        <Callout
          tone={last.status === "error" ? "destructive" : "warning"}
          role="alert"
          data-testid="auto-backup-notice"
        >
          <p className="font-medium">{autoBackupText(last, t)}</p>
          {last.error && <p className="text-xs">{hostText(last.error, t)}</p>}
        </Callout>
      )}
      {notices.restoreRecovery && <RecoveryNotice recovery={notices.restoreRecovery} />}
      <Link
        className="self-start text-sm font-medium underline"
        to="/settings/pos?tab=backup"
        data-testid="backup-notices-link"
      >
        {t("settings.backup.notice_open", "Open Backup & Restore")}
      </Link>
    </div>
  );
}
