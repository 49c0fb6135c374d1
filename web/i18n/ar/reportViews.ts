import type { Namespaces } from "../dictionary";

// The sales report's role preview and the dashboard's badges of the kitchen's two first states.
export default {
  zpreview: {
    button: "معاينة حسب الدور",
    title: "تقرير Z — معاينة حسب الدور",
    subtitle: "شاهد بالضبط ما يراه كل دور قبل الطباعة. المبالغ المخفية تظهر ••••.",
    cannot_view: "لا يمكن لهذا الدور عرض تقرير Z.",
  },
  status: {
    sent_to_kitchen: "أُرسل إلى المطبخ",
    in_preparation: "قيد التحضير",
  },
} satisfies Namespaces;
