import type { Namespaces } from "../dictionary";

// Settings texts the shell holds: the till and kiosk layout switches, weights.
export default {
  settings: {
    kiosk_items_per_row: "Articles par ligne",
    kiosk_items_per_row_desc: "Nombre de produits par ligne du menu de la borne.",
    kiosk_grid_gap: "Espacement de la grille",
    kiosk_grid_gap_desc: "Espace entre les cartes produit.",
    promotions_enabled: "Activer les promotions",
    promotions_enabled_desc: "Active le moteur de promotions et les coupons en caisse.",
    enable_pager: "Activer le bipeur client",
    enable_pager_desc: "Propose l'action bipeur client en caisse.",
    max_held_orders: "Commandes en attente maximum",
    max_held_orders_desc:
      "Commandes en attente permises sur ce terminal avant d'en garder une autre.",
    track_inventory: "Suivre le stock",
    track_inventory_desc:
      "Active la gestion du stock : consommation des ingrédients, déduction, inventaires, pertes et rapports. Les données sont conservées quand c'est désactivé.",
    orders_unit: "commandes",
    weight_system: "Système de pesée",
    enable_weight_system: "Activer le système de pesée",
    enable_weight_system_desc: "Vend des articles au poids avec la fenêtre de saisie du poids.",
    default_weight_unit: "Unité de poids par défaut",
    default_weight_unit_desc: "Unité des articles au poids qui n'en indiquent pas.",
  },
} satisfies Namespaces;
