import type { Namespaces } from "../dictionary";

// The kitchen ticket routing's reports.
export default {
  kds: {
    "routing.no_printer_title": "Problème d'impression cuisine",
    "routing.no_printer":
      "Aucune imprimante trouvée pour {{count}} articles (affectation : {{key}}).",
    "routing.offline_title": "Poste hors ligne",
    "routing.offline": "{{count}} articles ignorés : {{name}} est désactivée.",
    "routing.print_error_title": "Erreur d'impression cuisine",
    "routing.print_error": "Impossible de produire le ticket pour {{name}} : {{message}}",
    "routing.unknown_error": "Erreur inconnue",
    "route.follow_category": "Suivre sa catégorie",
    "route.never": "Jamais envoyé en cuisine",
    "route.never_hint": "Cet article n'est jamais envoyé en cuisine.",
    "route.follow_hint": "Cet article va là où sa catégorie l'envoie.",
    "route.printer_hint": "Les tickets de cet article s'impriment sur l'imprimante choisie.",
    "route.reaches": "Ses tickets arrivent : {{where}}",
    "route.station_printer": "poste {{station}}, imprimante {{printer}}",
    "route.station_only": "poste {{station}}, sur l'écran cuisine seulement (pas d'imprimante)",
    "route.printer_only": "imprimante {{printer}}",
    "route.nowhere":
      "nulle part pour l'instant : aucune imprimante ni aucun écran cuisine n'est configuré",
    "send.no_kitchen_title": "Non envoyé",
    "send.no_kitchen":
      "Aucune imprimante ni aucun écran cuisine n'est configuré. Ajoutez-en un dans Paramètres, Cuisine.",
    "send.not_received_title": "Non envoyé en cuisine",
    "send.not_received": "{{lines}} n'a pas atteint la cuisine ({{reasons}}). Toujours en attente.",
    "send.reason_display": "l'écran cuisine est injoignable",
    "send.reason_printer": "{{printer}} n'a pas imprimé",
    "send.reason_no_printer": "aucune imprimante trouvée",
    "send.reason_disabled": "{{printer}} est désactivée",
    "send.kept_out": "{{lines}} : réglé pour ne jamais aller en cuisine.",
    "badge.never": "Pas pour la cuisine",
    offline:
      "Hors ligne : le serveur de données ne répond pas. Les modifications restent sur cette caisse et sont enregistrées à son retour.",
  },
} satisfies Namespaces;
