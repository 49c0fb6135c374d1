import type { Namespaces } from "../dictionary";

// The sales report's role preview and the dashboard's badges of the kitchen's two first states.
export default {
  zpreview: {
    button: "Preview by role",
    title: "Z Report — Preview by Role",
    subtitle: "See exactly what each role sees before printing. Masked amounts show ••••.",
    cannot_view: "This role cannot view the Z Report.",
  },
  status: {
    sent_to_kitchen: "Sent to Kitchen",
    in_preparation: "In Preparation",
  },
} satisfies Namespaces;
