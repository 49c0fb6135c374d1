import { invokePlugin, listen } from "../shell/bridge";

/** An update the host's feed offers; `rid` names it to the download command. */
export interface UpdateOffer {
  rid: number;
  version: string;
  currentVersion?: string;
  date?: string | null;
  body?: string;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: unknown };

export const UPDATER_DOWNLOAD_EVENT = "updater-download";

export async function checkForUpdate(): Promise<UpdateOffer | null> {
  const offer = await invokePlugin<UpdateOffer | null>("updater", "check");
  return offer && typeof offer === "object" && offer.version ? offer : null;
}

/** Downloads, verifies and installs `offer`, reporting the host's download events on the way. */
export async function downloadAndInstall(
  offer: UpdateOffer,
  onEvent: (event: DownloadEvent) => void,
): Promise<void> {
  const unlisten = await listen<DownloadEvent & { rid: number }>(UPDATER_DOWNLOAD_EVENT, (e) => {
    if (e.payload?.rid === offer.rid) onEvent(e.payload);
  });
  try {
    await invokePlugin<void>("updater", "download_and_install", { rid: offer.rid });
  } finally {
    unlisten().catch(() => {});
  }
}

export interface DownloadProgress {
  percent: number;
  downloaded: number;
  totalSize: number;
  finished: boolean;
}

export const NO_PROGRESS: DownloadProgress = {
  percent: 0,
  downloaded: 0,
  totalSize: 0,
  finished: false,
};

/** Folds one download event into the progress shown; without an announced size the percent waits. */
export function nextProgress(progress: DownloadProgress, event: DownloadEvent): DownloadProgress {
  switch (event.event) {
    case "Started":
      return { ...progress, totalSize: Number(event.data?.contentLength) || 0 };
    case "Progress": {
      const downloaded = progress.downloaded + (Number(event.data?.chunkLength) || 0);
      const percent =
        progress.totalSize > 0
          ? Math.round((downloaded / progress.totalSize) * 100)
          : progress.percent;
      return { ...progress, downloaded, percent };
    }
    case "Finished":
      return { ...progress, percent: 100, finished: true };
    default:
      return progress;
  }
}

export function megabytes(bytes: number): string {
  return (bytes / 1024 / 1024).toFixed(1);
}

/** "12.3 / 45.6 MB", or nothing while the size is unknown. */
export function sizeLine(progress: DownloadProgress): string | null {
  if (progress.totalSize <= 0) return null;
  return `${megabytes(progress.downloaded)} / ${megabytes(progress.totalSize)} MB`;
}
