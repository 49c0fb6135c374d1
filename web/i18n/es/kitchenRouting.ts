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
  },
} satisfies Namespaces;
