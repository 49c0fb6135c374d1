// The data server's health wait on a thread of its own: its requests and its 500 ms pause then
// keep time while the page's main thread evaluates and draws the rest of the pages.
import { waitForHealth } from "./serverHealth";

self.onmessage = async (event: MessageEvent<string>) => {
  self.postMessage(await waitForHealth(event.data));
};
