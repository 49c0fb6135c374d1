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
    "route.follow_category": "Follow its category",
    "route.never": "Never sent to the kitchen",
    "route.never_hint": "This item is never sent to the kitchen.",
    "route.follow_hint": "This item goes where its category sends it.",
    "route.printer_hint": "This item's tickets print on the chosen printer.",
    "route.reaches": "Its tickets reach: {{where}}",
    "route.station_printer": "station {{station}}, printer {{printer}}",
    "route.station_only": "station {{station}}, on the kitchen display only (no printer)",
    "route.printer_only": "printer {{printer}}",
    "route.nowhere": "nowhere yet: no kitchen printer or kitchen display is set up",
    "send.no_kitchen_title": "Not sent",
    "send.no_kitchen":
      "No kitchen printer or kitchen display is set up. Add one in Settings, Kitchen.",
    "send.not_received_title": "Not sent to the kitchen",
    "send.not_received":
      "{{lines}} did not reach the kitchen ({{reasons}}). They are still pending.",
    "send.reason_display": "the kitchen display could not be reached",
    "send.reason_printer": "{{printer}} did not print",
    "send.reason_no_printer": "no printer found",
    "send.reason_disabled": "{{printer}} is disabled",
    "send.kept_out": "{{lines}}: set never to go to the kitchen.",
    "badge.never": "Not for the kitchen",
    offline:
      "Offline: the data server is not answering. Changes stay on this till and are saved when it is back.",
  },
} satisfies Namespaces;
