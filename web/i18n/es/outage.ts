import type { Namespaces } from "../dictionary";

// What the till and the kitchen say through an outage and about other terminals' writes.
export default {
  sync: {
    offline_own_server:
      "Sin conexión: el servidor de datos de este terminal se detuvo. Los cambios se quedan en esta caja y se guardan cuando vuelva.",
  },
  kds: {
    "late.badge": "Impreso durante el corte",
    "late.dropped_title": "Tarjeta de cocina no mostrada",
    "late.dropped_completed":
      "La tarjeta impresa durante el corte para el pedido {{num}} no se puso en la pantalla de cocina: el pedido se completó entretanto.",
    "late.dropped_cancelled":
      "La tarjeta impresa durante el corte para el pedido {{num}} no se puso en la pantalla de cocina: el pedido se canceló entretanto.",
    "late.dropped_refunded":
      "La tarjeta impresa durante el corte para el pedido {{num}} no se puso en la pantalla de cocina: el pedido se reembolsó entretanto.",
    "late.dropped_removed":
      "La tarjeta impresa durante el corte para el pedido {{num}} no se puso en la pantalla de cocina: el pedido se eliminó entretanto.",
    "late.refused":
      "El servidor de datos rechazó la tarjeta impresa durante el corte para el pedido {{num}} ({{reason}}). No está en la pantalla de cocina.",
    "send.printed_later_title": "Impreso; la pantalla lo recibe cuando vuelva la conexión",
    "send.printed_lines": "{{lines}}: impreso en la cocina.",
  },
  pos: {
    "elsewhere.paid": "Pagado en otro terminal",
    "elsewhere.cancelled": "Cancelado en otro terminal",
    "elsewhere.refunded": "Reembolsado en otro terminal",
    "elsewhere.closed": "Cerrado en otro terminal",
    "elsewhere.desc":
      "El pedido {{number}} ya no está abierto en esta caja; la próxima línea empieza un pedido nuevo.",
  },
} satisfies Namespaces;
