/**
 * Sends values one at a time: while one write is in flight, later values wait and only the
 * newest of them is sent next, so the last value given is the one stored. Each call resolves
 * when its value, or a newer one that replaced it, has been written (true) or has failed
 * (false). `onStored` hears each value the server took; `onError` each failure with its value.
 */
export function createLatestValueWriter<T>(
  send: (value: T) => Promise<unknown>,
  onError: (error: unknown, value: T) => void,
  onStored: (value: T) => void = () => {},
): (value: T) => Promise<boolean> {
  let running = false;
  let next: { value: T } | null = null;
  let waiting: Array<(stored: boolean) => void> = [];

  async function drain(): Promise<void> {
    running = true;
    while (next) {
      const { value } = next;
      next = null;
      const settled = waiting;
      waiting = [];
      let stored = false;
      try {
        await send(value);
        stored = true;
        onStored(value);
      } catch (error) {
        onError(error, value);
      }
      for (const resolve of settled) resolve(stored);
    }
    running = false;
  }

  return (value) =>
    new Promise<boolean>((resolve) => {
      next = { value };
      waiting.push(resolve);
      if (!running) void drain();
    });
}
