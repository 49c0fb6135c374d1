/** How long the till waits for the data server's answer to a write before it gives up on it. */
export const SAVE_TIMEOUT_MS = 15_000;

/** Rejects with "{label} timed out after 15000ms"; the request itself runs on and may land. */
export function withTimeout<T>(work: Promise<T>, label: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(
      () => reject(new Error(`${label} timed out after ${SAVE_TIMEOUT_MS}ms`)),
      SAVE_TIMEOUT_MS,
    );
  });
  return Promise.race([work, timeout]).finally(() => clearTimeout(timer));
}
