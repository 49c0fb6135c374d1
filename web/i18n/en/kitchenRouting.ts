import type { Namespaces } from "../dictionary";

// The kitchen ticket routing's reports.
export default {
  kds: {
    "routing.no_printer_title": "Kitchen Printing Issue",
    "routing.no_printer": "Could not find a printer for {{count}} items (Assignment: {{key}}).",
    "routing.offline_title": "Station Offline",
    "routing.offline": "Skipped {{count}} items: {{name}} is disabled.",
    "routing.print_error_title": "Kitchen Print Error",
    "routing.print_error": "Failed to render ticket for {{name}}: {{message}}",
    "routing.unknown_error": "Unknown error",
  },
} satisfies Namespaces;
