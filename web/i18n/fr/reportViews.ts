import type { Namespaces } from "../dictionary";

// The sales report's role preview and the dashboard's badges of the kitchen's two first states.
export default {
  zpreview: {
    button: "Aperçu par rôle",
    title: "Rapport Z — Aperçu par rôle",
    subtitle:
      "Voyez exactement ce que chaque rôle voit avant d'imprimer. Les montants masqués affichent ••••.",
    cannot_view: "Ce rôle ne peut pas voir le rapport Z.",
  },
  status: {
    sent_to_kitchen: "Envoyée en cuisine",
    in_preparation: "En préparation",
  },
} satisfies Namespaces;
