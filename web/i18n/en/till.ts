import type { Namespaces } from "../dictionary";

// Receipt reprints and the loyalty routes' refusals.
export default {
  print: {
    "reprint.no_permission": "You do not have permission to reprint receipts.",
    "reprint.failed": "Reprint failed — nothing was printed.",
  },
  loyalty: {
    err_insufficient_points: "Not enough available points",
    err_below_min: "Below the minimum redemption",
    err_above_max: "Above the per-order maximum",
    err_payment_not_eligible: "This payment method can't redeem points",
    err_products_not_eligible: "No redeemable items on this order",
    err_reservation_conflict: "Another terminal is holding these points",
    err_invalid_pin: "Invalid security PIN",
  },
} satisfies Namespaces;
