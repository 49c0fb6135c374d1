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
  },
} satisfies Namespaces;
