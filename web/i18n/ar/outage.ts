import type { Namespaces } from "../dictionary";

// What the till and the kitchen say through an outage and about other terminals' writes.
export default {
  sync: {
    offline_own_server:
      "غير متصل: توقف خادم البيانات الخاص بهذه المحطة. تبقى التغييرات على هذا الصندوق وتُحفظ عند عودته.",
  },
  kds: {
    "late.badge": "طُبع أثناء الانقطاع",
    "late.dropped_title": "لم تُعرض بطاقة المطبخ",
    "late.dropped_completed":
      "لم تُوضع البطاقة المطبوعة أثناء الانقطاع للطلب {{num}} على شاشة المطبخ: اكتمل الطلب في الأثناء.",
    "late.dropped_cancelled":
      "لم تُوضع البطاقة المطبوعة أثناء الانقطاع للطلب {{num}} على شاشة المطبخ: أُلغي الطلب في الأثناء.",
    "late.dropped_refunded":
      "لم تُوضع البطاقة المطبوعة أثناء الانقطاع للطلب {{num}} على شاشة المطبخ: اُسترد الطلب في الأثناء.",
    "late.dropped_removed":
      "لم تُوضع البطاقة المطبوعة أثناء الانقطاع للطلب {{num}} على شاشة المطبخ: حُذف الطلب في الأثناء.",
    "late.refused":
      "رفض خادم البيانات البطاقة المطبوعة أثناء الانقطاع للطلب {{num}} ({{reason}}). إنها ليست على شاشة المطبخ.",
    "send.printed_later_title": "طُبع؛ تتلقاه الشاشة عند عودة الاتصال",
    "send.printed_lines": "{{lines}}: طُبع في المطبخ.",
  },
  pos: {
    "elsewhere.paid": "دُفع على محطة أخرى",
    "elsewhere.cancelled": "أُلغي على محطة أخرى",
    "elsewhere.refunded": "اُسترد على محطة أخرى",
    "elsewhere.closed": "أُغلق على محطة أخرى",
    "elsewhere.desc":
      "لم يعد الطلب {{number}} مفتوحًا على هذا الصندوق؛ السطر التالي يبدأ طلبًا جديدًا.",
  },
} satisfies Namespaces;
