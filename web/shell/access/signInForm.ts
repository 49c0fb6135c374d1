import { usersApi, type StaffUser } from "./usersApi";

export const USER_LIST_RETRIES = 3;
export const USER_LIST_RETRY_MS = 800;
export const DEFAULT_LOCK_MINUTES = 15;
export const TERMINAL_LABEL_MAX = 80;
export const LANDING_ROUTE = "/dashboard";

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * The active staff for the picker. An unreachable server (no status, or 0) is retried while it
 * starts; a refusal is not. Answers null when the list could not be had.
 */
export async function loadActiveUsers(
  getAll: () => Promise<StaffUser[]> = usersApi.getAll,
  retries = USER_LIST_RETRIES,
  delay = USER_LIST_RETRY_MS,
): Promise<StaffUser[] | null> {
  for (;;) {
    try {
      return (await getAll()).filter((u) => u.isActive);
    } catch (error) {
      const status = (error as { status?: unknown })?.status;
      if ((status === undefined || status === 0) && retries > 0) {
        retries -= 1;
        await wait(delay);
        continue;
      }
      console.warn("Could not load users — backend not reachable yet:", (error as Error)?.message);
      return null;
    }
  }
}

// The first staff list, asked for as soon as the local data server answers, while the sign-in
// screen is still being drawn.
let listAhead: Promise<StaffUser[] | null> | null = null;

/** Asks for the list ahead; a list already asked for and not yet taken is kept. */
export function loadActiveUsersAhead(getAll?: () => Promise<StaffUser[]>): void {
  listAhead ??= loadActiveUsers(getAll);
}

/** The list asked for ahead, once; else a fresh load. */
export function takeActiveUsers(): Promise<StaffUser[] | null> {
  const list = listAhead ?? loadActiveUsers();
  listAhead = null;
  return list;
}

function two(n: number): string {
  return String(n).padStart(2, "0");
}

/** DD/MM/YYYY and HH:MM in local time. */
export function noticeDateTime(iso: string): { date: string; time: string } {
  const d = new Date(iso.includes("T") || !iso.includes(" ") ? iso : iso.replace(" ", "T"));
  return {
    date: `${two(d.getDate())}/${two(d.getMonth() + 1)}/${d.getFullYear()}`,
    time: `${two(d.getHours())}:${two(d.getMinutes())}`,
  };
}

export function terminalLabel(): string {
  return (typeof navigator === "undefined" ? "" : navigator.userAgent).slice(0, TERMINAL_LABEL_MAX);
}

export function showsDefaultAdminHint(users: readonly { name: string }[]): boolean {
  return users.length === 1 && users[0].name === "admin";
}
