import type { Namespaces } from "../dictionary";

// What the till and the kitchen say through an outage and about other terminals' writes.
export default {
  sync: {
    offline_own_server:
      "Offline: this terminal's own data server stopped. Changes stay on this till and are saved when it is back.",
  },
  kds: {
    "late.badge": "Printed during the outage",
    "late.dropped_title": "Kitchen card not shown",
    "late.dropped_completed":
      "The card printed during the outage for order {{num}} was not put on the kitchen display: the order was completed meanwhile.",
    "late.dropped_cancelled":
      "The card printed during the outage for order {{num}} was not put on the kitchen display: the order was cancelled meanwhile.",
    "late.dropped_refunded":
      "The card printed during the outage for order {{num}} was not put on the kitchen display: the order was refunded meanwhile.",
    "late.dropped_removed":
      "The card printed during the outage for order {{num}} was not put on the kitchen display: the order was removed meanwhile.",
    "late.refused":
      "The card printed during the outage for order {{num}} was refused by the data server ({{reason}}). It is not on the kitchen display.",
    "send.printed_later_title": "Printed; the display gets it when the connection is back",
    "send.printed_lines": "{{lines}}: printed in the kitchen.",
  },
  pos: {
    "elsewhere.paid": "Paid on another terminal",
    "elsewhere.cancelled": "Cancelled on another terminal",
    "elsewhere.refunded": "Refunded on another terminal",
    "elsewhere.closed": "Closed on another terminal",
    "elsewhere.desc":
      "Order {{number}} is no longer open on this till; the next line starts a new order.",
  },
} satisfies Namespaces;
