import type { Namespaces } from "../dictionary";

// The cash shift dialog's own texts beside the shared ones of the till's neighbours.
export default {
  cash_shift: {
    register: "Cash Register",
    opened_by: "Opened by",
    since: "Since",
    cash_refunds: "Cash Refunds",
    error_required: "Enter an amount.",
    error_invalid: "Enter a number, such as 12.50.",
    error_negative: "The amount cannot be negative.",
    error_zero: "Enter an amount above 0.",
    pending_warning: "{{count}} order(s) of this shift are still pending.",
    session_open: "This register already has an open cash session.",
    needs_right: "Needs the right {{right}}.",
    register_cash: "Register's cash",
    opening_gap: "Difference from the register",
    gap_question: "Where does the difference come from?",
    gap_from_safe: "Cash brought from the safe",
    gap_to_safe: "Cash taken to the safe",
    gap_counted: "A count difference",
    reprint_last_z: "Print the Last Z Again",
    no_closed_shift: "No closed shift to print.",
    session_closed: "This cash session is already closed.",
    no_register: "No active cash register takes cash.",
    opened: "Shift opened",
    movement_saved: "Cash movement recorded",
    closed: "Shift closed",
    failed: "The shift could not be saved",
  },
} satisfies Namespaces;
