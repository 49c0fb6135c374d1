import type { Translate } from "../i18n/translation";
import { backupApi, type PrepareAnswer, type RoomShortfall } from "./backupApi";
import { joinFolder } from "./exerciseNames";

/** The name of the backup file written in `folder` from a snapshot the data server wrote. */
async function writeSnapshot(prepared: PrepareAnswer, folder: string, outName: string) {
  const manifest = await backupApi.finalize({
    targetFolder: folder,
    outName,
    backupFile: prepared.backupFile,
    createdAt: prepared.createdAt,
    pbVersion: prepared.pbVersion,
    counts: prepared.counts,
    totalRecords: prepared.total,
  });
  return manifest.file_name || outName;
}

/** Wraps a snapshot the data server wrote into a backup file in `folder`; answers its full path. */
export async function wrapSnapshot(
  prepared: PrepareAnswer,
  folder: string,
  outName: string,
): Promise<string> {
  return joinFolder(folder, await writeSnapshot(prepared, folder, outName));
}

const MIB = 1024 * 1024;

/** The owner's words for a disk without room for the backup, in whole megabytes. */
export function noRoomText(shortfall: RoomShortfall, t: Translate): string {
  const vars = {
    missing: Math.max(1, Math.ceil(shortfall.missing_bytes / MIB)),
    needed: Math.ceil(shortfall.needed_bytes / MIB),
    free: Math.floor(shortfall.free_bytes / MIB),
  };
  const text =
    shortfall.disk === "data"
      ? t(
          "settings.backup.no_room_data",
          "Not enough free space on the disk that holds your data: {{missing}} MB more are needed ({{needed}} MB needed, {{free}} MB free). Free some space on this computer, then try again.",
          vars,
        )
      : t(
          "settings.backup.no_room_folder",
          "Not enough free space in the backup folder: {{missing}} MB more are needed ({{needed}} MB needed, {{free}} MB free). Free some space there or choose another folder.",
          vars,
        );
  if (shortfall.backup_bytes === undefined || shortfall.margin_bytes === undefined) return text;
  const margin = t(
    "settings.backup.no_room_margin",
    "The backup takes about {{backup}} MB, and {{margin}} MB are kept free beside it.",
    { backup: megabytes(shortfall.backup_bytes), margin: megabytes(shortfall.margin_bytes) },
  );
  return `${text} ${margin}`;
}

/** Whole megabytes, or hundredths below one: a small backup is not "0 MB". */
function megabytes(bytes: number): string {
  return bytes < MIB ? (Math.max(bytes, 1) / MIB).toFixed(2) : String(Math.ceil(bytes / MIB));
}

/**
 * A backup file of the current data in `folder`, named from the copy's time. The room is checked
 * before the data server writes its copy, so a full disk is refused without a byte written;
 * `onWriting` is told when the copy is made and the file is being written.
 */
export async function backUpInto(
  folder: string,
  nameFor: (prepared: PrepareAnswer) => string,
  t: Translate,
  onWriting?: () => void,
): Promise<{ path: string; fileName: string }> {
  const shortfall = await backupApi.checkRoom(folder);
  if (shortfall) throw new Error(noRoomText(shortfall, t));
  const prepared = await backupApi.prepare();
  onWriting?.();
  const fileName = await writeSnapshot(prepared, folder, nameFor(prepared));
  return { path: joinFolder(folder, fileName), fileName };
}
