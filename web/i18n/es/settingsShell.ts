import type { Namespaces } from "../dictionary";

// Settings texts the shell holds: the till and kiosk layout switches, weights.
export default {
  settings: {
    kiosk_items_per_row: "Artículos por fila",
    kiosk_items_per_row_desc: "Cuántos productos muestra cada fila del menú del quiosco.",
    kiosk_grid_gap: "Espaciado de la cuadrícula",
    kiosk_grid_gap_desc: "Espacio entre las tarjetas de producto.",
    promotions_enabled: "Activar promociones",
    promotions_enabled_desc: "Activa el motor de promociones y los cupones en caja.",
    enable_pager: "Activar el avisador de clientes",
    enable_pager_desc: "Ofrece la acción de avisador en caja.",
    max_held_orders: "Máximo de pedidos en espera",
    max_held_orders_desc:
      "Pedidos en espera permitidos en este terminal antes de poder guardar otro.",
    track_inventory: "Controlar el inventario",
    track_inventory_desc:
      "Activa la gestión del inventario: consumo de ingredientes, descuento de existencias, recuentos, mermas e informes. Los datos se conservan al desactivarlo.",
    orders_unit: "pedidos",
    weight_system: "Sistema de peso",
    enable_weight_system: "Activar el sistema de peso",
    enable_weight_system_desc: "Vende artículos al peso con la ventana de entrada de peso.",
    default_weight_unit: "Unidad de peso predeterminada",
    default_weight_unit_desc: "Unidad de los artículos al peso que no indican ninguna.",
  },
} satisfies Namespaces;
