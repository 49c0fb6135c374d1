import type { Namespaces } from "../dictionary";

export default {
  print: {
    "reprint.no_permission": "ليس لديك إذن لإعادة طباعة الإيصالات.",
    "reprint.failed": "فشلت إعادة الطباعة — لم تتم طباعة أي شيء.",
  },
  loyalty: {
    err_insufficient_points: "النقاط المتاحة غير كافية",
    err_below_min: "أقل من الحد الأدنى للاستبدال",
    err_above_max: "أعلى من الحد الأقصى لكل طلب",
    err_payment_not_eligible: "طريقة الدفع هذه لا تسمح باستبدال النقاط",
    err_products_not_eligible: "لا توجد عناصر قابلة للاستبدال في هذا الطلب",
    err_reservation_conflict: "جهاز آخر يحجز هذه النقاط",
    err_invalid_pin: "رمز PIN الأمني غير صالح",
  },
} satisfies Namespaces;
