import type { Namespaces } from "../dictionary";

// The promotion voucher ticket; the promotions editor's texts join this namespace.
export default {
  promotions: {
    "ticket.title": "GIFT VOUCHER",
    "ticket.valid_until": "Valid Until",
    "ticket.min_order": "Min. Order",
    "ticket.scan_hint": "Scan to Apply",
    "ticket.terms":
      "Terms & Conditions apply. Cannot be combined with other offers unless stated. Non-transferable.",
    bxgy_summary: "Buy {{x}} Get {{y}} Free",
  },
} satisfies Namespaces;
