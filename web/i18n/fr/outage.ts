import type { Namespaces } from "../dictionary";

// What the till and the kitchen say through an outage and about other terminals' writes.
export default {
  sync: {
    offline_own_server:
      "Hors ligne : le serveur de données de ce terminal s'est arrêté. Les modifications restent sur cette caisse et sont enregistrées à son retour.",
  },
  kds: {
    "late.badge": "Imprimé pendant la coupure",
    "late.dropped_title": "Fiche cuisine non affichée",
    "late.dropped_completed":
      "La fiche imprimée pendant la coupure pour la commande {{num}} n'a pas été mise sur l'écran cuisine : la commande a été terminée entre-temps.",
    "late.dropped_cancelled":
      "La fiche imprimée pendant la coupure pour la commande {{num}} n'a pas été mise sur l'écran cuisine : la commande a été annulée entre-temps.",
    "late.dropped_refunded":
      "La fiche imprimée pendant la coupure pour la commande {{num}} n'a pas été mise sur l'écran cuisine : la commande a été remboursée entre-temps.",
    "late.dropped_removed":
      "La fiche imprimée pendant la coupure pour la commande {{num}} n'a pas été mise sur l'écran cuisine : la commande a été supprimée entre-temps.",
    "late.refused":
      "La fiche imprimée pendant la coupure pour la commande {{num}} a été refusée par le serveur de données ({{reason}}). Elle n'est pas sur l'écran cuisine.",
    "send.printed_later_title": "Imprimé ; l'écran cuisine le reçoit au retour de la connexion",
    "send.printed_lines": "{{lines}} : imprimé en cuisine.",
  },
  pos: {
    "elsewhere.paid": "Payée sur un autre terminal",
    "elsewhere.cancelled": "Annulée sur un autre terminal",
    "elsewhere.refunded": "Remboursée sur un autre terminal",
    "elsewhere.closed": "Clôturée sur un autre terminal",
    "elsewhere.desc":
      "La commande {{number}} n'est plus ouverte sur cette caisse ; la prochaine ligne commence une nouvelle commande.",
  },
} satisfies Namespaces;
