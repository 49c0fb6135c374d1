import type { Namespaces } from "../dictionary";

// The reports tab of the settings: the Z report ticket's layout.
export default {
  settings: {
    font_family: "Police",
    font_family_desc: "Choisissez la police principale du rapport.",
    font_size_desc: "Taille de base du texte du document.",
    layout_preset: "Style de mise en page",
    layout_preset_desc: "Choisissez un style pour le document.",
    margins: "Marges de page (px)",
    pos_floating: "Flottant",
    pos_left: "Gauche",
    pos_right: "Droite",
    pos_sidebar: "Barre latérale",
    printer_type: "Largeur du papier",
    printer_type_desc: "Choisissez la largeur de papier utilisée pour les rapports.",
    reports_desc:
      "Personnalisez la mise en page et l'aspect des rapports Z et des résumés du jour.",
    reset_to_defaults: "Rétablir les valeurs par défaut",
    scale_compact: "Compact",
    scale_large: "Grand",
    scale_standard: "Standard",
    show_financial_summary: "Afficher le résumé financier",
    show_financial_summary_desc: "Inclut les totaux des ventes, des taxes et des remises.",
    show_statistics: "Afficher les statistiques du service",
    show_statistics_desc: "Inclut le nombre de couverts, le ticket moyen, etc.",
    style_detailed: "Détaillé",
    style_modern: "Moderne",
    style_simple: "Simple",
    tab_reports: "Rapports",
    theme_dark: "Sombre",
    theme_light: "Clair",
    theme_system: "Système",
    zreport_layout: "Réglages du ticket de rapport Z",
  },
} satisfies Namespaces;
