import { backupApi, type PrepareAnswer } from "./backupApi";
import { joinFolder } from "./exerciseNames";

/** Wraps a snapshot the data server wrote into a backup file in `folder`; answers its full path. */
export async function wrapSnapshot(
  prepared: PrepareAnswer,
  folder: string,
  outName: string,
): Promise<string> {
  const manifest = await backupApi.finalize({
    targetFolder: folder,
    outName,
    backupFile: prepared.backupFile,
    createdAt: prepared.createdAt,
    pbVersion: prepared.pbVersion,
    counts: prepared.counts,
    totalRecords: prepared.total,
  });
  return joinFolder(folder, manifest.file_name || outName);
}
