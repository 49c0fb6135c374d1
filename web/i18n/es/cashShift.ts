import type { Namespaces } from "../dictionary";

// The cash shift dialog's own texts beside the shared ones of the till's neighbours.
export default {
  cash_shift: {
    register: "Caja",
    opened_by: "Abierta por",
    since: "Desde",
    cash_refunds: "Reembolsos en efectivo",
    error_required: "Introduce un importe.",
    error_invalid: "Introduce un número, por ejemplo 12,50.",
    error_negative: "El importe no puede ser negativo.",
    error_zero: "Introduce un importe mayor que 0.",
    pending_warning: "{{count}} pedido(s) de este turno siguen pendientes.",
    session_open: "Esta caja ya tiene una sesión abierta.",
    needs_right: "Requiere el permiso {{right}}.",
    register_cash: "Efectivo de la caja",
    opening_gap: "Diferencia con la caja",
    gap_question: "¿De dónde viene la diferencia?",
    gap_from_safe: "Efectivo traído de la caja fuerte",
    gap_to_safe: "Efectivo llevado a la caja fuerte",
    gap_counted: "Una diferencia de conteo",
    reprint_last_z: "Reimprimir el último Z",
    no_closed_shift: "No hay ningún turno cerrado para imprimir.",
    session_closed: "Esta sesión de caja ya está cerrada.",
    no_register: "Ninguna caja activa acepta efectivo.",
    opened: "Turno abierto",
    movement_saved: "Movimiento de efectivo registrado",
    closed: "Turno cerrado",
    failed: "No se pudo guardar el turno",
  },
} satisfies Namespaces;
