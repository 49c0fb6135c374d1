import type { Namespaces } from "../dictionary";

// The promotion voucher ticket; the promotions editor's texts join this namespace.
export default {
  promotions: {
    "ticket.title": "BON CADEAU",
    "ticket.valid_until": "Valable jusqu'au",
    "ticket.min_order": "Commande min.",
    "ticket.scan_hint": "Scanner pour appliquer",
    "ticket.terms":
      "Conditions générales applicables. Non cumulable avec d'autres offres sauf mention contraire. Non cessible.",
    bxgy_summary: "{{x}} achetés, {{y}} offert(s)",
  },
} satisfies Namespaces;
