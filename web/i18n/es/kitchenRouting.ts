import type { Namespaces } from "../dictionary";

// The kitchen ticket routing's reports.
export default {
  kds: {
    "routing.no_printer_title": "Problema de impresión en cocina",
    "routing.no_printer":
      "No se encontró impresora para {{count}} artículos (asignación: {{key}}).",
    "routing.offline_title": "Estación fuera de línea",
    "routing.offline": "Se omitieron {{count}} artículos: {{name}} está desactivada.",
    "routing.print_error_title": "Error de impresión en cocina",
    "routing.print_error": "No se pudo generar el ticket para {{name}}: {{message}}",
    "routing.unknown_error": "Error desconocido",
    "route.follow_category": "Seguir su categoría",
    "route.never": "Nunca se envía a cocina",
    "route.never_hint": "Este producto nunca se envía a cocina.",
    "route.follow_hint": "Este producto va adonde lo envía su categoría.",
    "route.printer_hint": "Los tickets de este producto se imprimen en la impresora elegida.",
    "route.reaches": "Sus tickets llegan a: {{where}}",
    "route.station_printer": "estación {{station}}, impresora {{printer}}",
    "route.station_only": "estación {{station}}, solo en la pantalla de cocina (sin impresora)",
    "route.printer_only": "impresora {{printer}}",
    "route.nowhere": "a ningún sitio aún: no hay impresora ni pantalla de cocina configurada",
    "send.no_kitchen_title": "No enviado",
    "send.no_kitchen":
      "No hay impresora ni pantalla de cocina configurada. Añada una en Ajustes, Cocina.",
    "send.not_received_title": "No enviado a cocina",
    "send.not_received": "{{lines}} no llegó a la cocina ({{reasons}}). Sigue pendiente.",
    "send.reason_display": "no se pudo contactar con la pantalla de cocina",
    "send.reason_printer": "{{printer}} no imprimió",
    "send.reason_no_printer": "no se encontró impresora",
    "send.reason_disabled": "{{printer}} está desactivada",
    "send.kept_out": "{{lines}}: configurado para no ir nunca a cocina.",
    "badge.never": "No va a cocina",
    offline:
      "Sin conexión: el servidor de datos no responde. Los cambios se quedan en esta caja y se guardan cuando vuelva.",
  },
} satisfies Namespaces;
