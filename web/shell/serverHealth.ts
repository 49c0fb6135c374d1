export const HEALTH_WAIT_TIMEOUT_MS = 15_000;
export const HEALTH_WAIT_INTERVAL_MS = 500;
export const HEALTH_WAIT_NEEDED = 2;
export const CONNECTION_TEST_TIMEOUT_MS = 5_000;

export type HealthWaitOptions = {
  timeoutMs?: number;
  intervalMs?: number;
  now?: () => number;
  sleep?: (ms: number) => Promise<void>;
};

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function healthy(url: string, signal?: AbortSignal): Promise<boolean> {
  try {
    const response = await fetch(`${url}/api/health`, { cache: "no-store", signal });
    return response.ok;
  } catch {
    return false;
  }
}

/**
 * Waits until the data server gives two healthy answers in a row. One answer is not enough:
 * a server that was just started may answer once and then fall over on its migrations. The
 * time is checked between requests only, so a hanging request can stretch the wait.
 */
export async function waitForHealth(
  url: string,
  options: HealthWaitOptions = {},
): Promise<boolean> {
  const {
    timeoutMs = HEALTH_WAIT_TIMEOUT_MS,
    intervalMs = HEALTH_WAIT_INTERVAL_MS,
    now = Date.now,
    sleep = pause,
  } = options;
  const start = now();
  let inARow = 0;
  while (now() - start < timeoutMs) {
    inARow = (await healthy(url)) ? inARow + 1 : 0;
    if (inARow >= HEALTH_WAIT_NEEDED) return true;
    await sleep(intervalMs);
  }
  return false;
}

/** One bounded request, for the connection dialog's test: it informs and stores nothing. */
export async function testConnection(
  url: string,
  timeoutMs: number = CONNECTION_TEST_TIMEOUT_MS,
): Promise<boolean> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    return await healthy(url, controller.signal);
  } finally {
    clearTimeout(timer);
  }
}
