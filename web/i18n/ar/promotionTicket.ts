import type { Namespaces } from "../dictionary";

// The promotion voucher ticket; the promotions editor's texts join this namespace.
export default {
  promotions: {
    "ticket.title": "قسيمة هدية",
    "ticket.valid_until": "صالحة حتى",
    "ticket.min_order": "الحد الأدنى للطلب",
    "ticket.scan_hint": "امسح للتطبيق",
    "ticket.terms":
      "تطبق الشروط والأحكام. لا يمكن دمجها مع عروض أخرى ما لم يُذكر ذلك. غير قابلة للتحويل.",
    bxgy_summary: "اشترِ {{x}} واحصل على {{y}} مجانًا",
  },
} satisfies Namespaces;
