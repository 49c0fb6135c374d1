import type { Namespaces } from "../dictionary";

// What the till and the kitchen say through an outage and about other terminals' writes.
export default {
  sync: {
    offline_own_server:
      "Offline: this terminal's own data server stopped. Changes stay on this till and are saved when it is back.",
  },
} satisfies Namespaces;
