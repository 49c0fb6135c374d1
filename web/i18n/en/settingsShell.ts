import type { Namespaces } from "../dictionary";

// Settings texts the shell holds: the till and kiosk layout switches, weights.
export default {
  settings: {
    kiosk_items_per_row: "Items Per Row",
    kiosk_items_per_row_desc: "How many products each row of the kiosk menu shows.",
    kiosk_grid_gap: "Grid Spacing",
    kiosk_grid_gap_desc: "Space between the product cards.",
    promotions_enabled: "Enable Promotions",
    promotions_enabled_desc: "Run the promotion engine and coupons on the till.",
    enable_pager: "Enable Guest Pager",
    enable_pager_desc: "Offer the guest-pager action on the till.",
    max_held_orders: "Maximum Held Orders",
    max_held_orders_desc: "Held orders allowed on this terminal before a new one can be held.",
    track_inventory: "Track Inventory",
    track_inventory_desc:
      "Enable inventory management: ingredient usage, stock deduction, counts, waste and reports. Existing data is preserved when off.",
    orders_unit: "orders",
    weight_system: "Weight System",
    enable_weight_system: "Enable Weight System",
    enable_weight_system_desc: "Sell items by weight with the weight entry dialog.",
    default_weight_unit: "Default Weight Unit",
    default_weight_unit_desc: "Unit of weight items that name none.",
  },
} satisfies Namespaces;
