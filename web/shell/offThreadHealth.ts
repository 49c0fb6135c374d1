import HealthWaitWorker from "./healthWait.worker?worker&inline";
import { waitForHealth } from "./serverHealth";

/**
 * The health wait run in a worker, so that a main thread busy with the start's scripts delays
 * neither its answers nor its pause. Where no worker can start, the wait runs here instead.
 */
export function waitForHealthOffThread(url: string): Promise<boolean> {
  let worker: Worker;
  try {
    worker = new HealthWaitWorker();
  } catch {
    return waitForHealth(url);
  }
  return new Promise((resolve) => {
    worker.onmessage = (event: MessageEvent<unknown>) => {
      worker.terminate();
      resolve(event.data === true);
    };
    worker.onerror = () => {
      worker.terminate();
      resolve(waitForHealth(url));
    };
    worker.postMessage(url);
  });
}
