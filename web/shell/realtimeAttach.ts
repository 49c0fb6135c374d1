import type PocketBase from "pocketbase";

/** The library's own re-attach step, which it runs only when the set of topics changes. */
interface Reattach {
  addAllSubscriptionListeners?: () => void;
}

/**
 * A second listener of a topic that is already subscribed, added while the realtime connection
 * is being made, is kept by the library but never put on the event stream: the topics did not
 * change, so nothing attaches it, and it never hears an event. Re-attaching every listener once
 * a subscribe call is done closes that gap; attaching is idempotent for listeners already on.
 */
export function attachLateListeners(client: PocketBase): void {
  const realtime = client.realtime;
  const subscribe = realtime.subscribe.bind(realtime);
  realtime.subscribe = async (...args: Parameters<typeof subscribe>) => {
    const stop = await subscribe(...args);
    (realtime as unknown as Reattach).addAllSubscriptionListeners?.();
    return stop;
  };
}
