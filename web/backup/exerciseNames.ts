/** The name a new exercise is offered: the last run of digits counted up ("FY 2025-2" → "FY 2025-3"). */
export function suggestExerciseName(activeName: string | null | undefined): string {
  const name = activeName ?? "";
  const match = /(\d+)(?!.*\d)/.exec(name);
  if (!match) return "";
  const digits = match[1];
  const next = (BigInt(digits) + 1n).toString().padStart(digits.length, "0");
  return name.slice(0, match.index) + next + name.slice(match.index + digits.length);
}

/** The prepare answer's time with every ":" and "." made "-", fit for a file name. */
export function archiveTime(createdAt: string): string {
  return createdAt.replace(/[:.]/g, "-");
}

/** The archive a rollover writes first: quenzo-exercise-{name}-{time}.qbk. */
export function exerciseArchiveName(
  activeName: string | null | undefined,
  createdAt: string,
): string {
  const name = (activeName ?? "").replace(/[^A-Za-z0-9_-]+/g, "-") || "exercise";
  return `quenzo-exercise-${name}-${archiveTime(createdAt)}.qbk`;
}

/** The copy of the live data taken before an archived exercise is opened. */
export function returnPointName(createdAt: string): string {
  return `quenzo-live-return-${archiveTime(createdAt)}.qbk`;
}

/** The full path handed to the host; a folder that already ends in a separator gets no second one. */
export function joinFolder(folder: string, fileName: string): string {
  return /[\\/]$/.test(folder) ? `${folder}${fileName}` : `${folder}/${fileName}`;
}
