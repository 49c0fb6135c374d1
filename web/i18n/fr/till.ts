import type { Namespaces } from "../dictionary";

export default {
  print: {
    "reprint.no_permission": "Vous n'avez pas la permission de réimprimer les tickets.",
    "reprint.failed": "Réimpression échouée — rien n'a été imprimé.",
  },
  loyalty: {
    err_insufficient_points: "Points disponibles insuffisants",
    err_below_min: "En dessous du minimum d'utilisation",
    err_above_max: "Au-dessus du maximum par commande",
    err_payment_not_eligible: "Ce moyen de paiement ne permet pas d'utiliser des points",
    err_products_not_eligible: "Aucun article de cette commande n'accepte les points",
    err_reservation_conflict: "Un autre terminal réserve déjà ces points",
    err_invalid_pin: "Code PIN de sécurité invalide",
  },
} satisfies Namespaces;
