import type { Namespaces } from "../dictionary";

// The kitchen ticket routing's reports.
export default {
  kds: {
    "routing.no_printer_title": "مشكلة في طباعة المطبخ",
    "routing.no_printer": "تعذر العثور على طابعة لـ {{count}} عناصر (التعيين: {{key}}).",
    "routing.offline_title": "المحطة غير متصلة",
    "routing.offline": "تم تخطي {{count}} عناصر: {{name}} معطلة.",
    "routing.print_error_title": "خطأ في طباعة المطبخ",
    "routing.print_error": "تعذر إنشاء التذكرة لـ {{name}}: {{message}}",
    "routing.unknown_error": "خطأ غير معروف",
  },
} satisfies Namespaces;
