/**
 * Sends values one at a time: while one write is in flight, later values wait and only the
 * newest of them is sent next, so the last value given is the one stored. Each call resolves
 * when its value, or a newer one that replaced it, has been written or has failed.
 */
export function createLatestValueWriter<T>(
  send: (value: T) => Promise<unknown>,
  onError: (error: unknown) => void,
): (value: T) => Promise<void> {
  let running = false;
  let next: { value: T } | null = null;
  let waiting: Array<() => void> = [];

  async function drain(): Promise<void> {
    running = true;
    while (next) {
      const { value } = next;
      next = null;
      const settled = waiting;
      waiting = [];
      try {
        await send(value);
      } catch (error) {
        onError(error);
      }
      for (const resolve of settled) resolve();
    }
    running = false;
  }

  return (value) =>
    new Promise<void>((resolve) => {
      next = { value };
      waiting.push(resolve);
      if (!running) void drain();
    });
}
