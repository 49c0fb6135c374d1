import type { Namespaces } from "../dictionary";

// The till's answers to staff: the payment-success screen, the floor plan's modes, the
// refused controls' reasons and the register's below-zero question.
export default {
  payment_success: {
    title: "Payment complete",
    order: "Order",
    change_due: "Change due",
    paid: "Amount paid",
    on_account: "On the customer's account",
    receipt_printing: "Printing the receipt…",
    receipt_printed: "Receipt printed",
    receipt_failed: "Receipt not printed: check the printer",
    next: "Next order",
  },
  tables: {
    mode_order: "Order mode",
    mode_layout: "Layout mode",
  },
  cash: {
    below_zero_warning:
      "This will make the cash register balance negative. Current balance: {{current}}, amount: {{amount}}, resulting balance: {{result}}. Do you want to continue?",
  },
  promotions: {
    engine_off:
      "Promotions are off: the till applies none, active or not, until Enable Promotions is on in Settings → General.",
    engine_off_link: "Open Settings → General",
  },
  access: {
    needs_right: "Needs {{right}}: ask a manager",
  },
  "": {
    discount_above_whole: "A percentage discount cannot be above 100 %.",
  },
} satisfies Namespaces;
