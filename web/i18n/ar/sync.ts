import type { Namespaces } from "../dictionary";

// The sync status banner and the error pages.
export default {
  sync: {
    critical_fail: "تعذّر تحميل بيانات أساسية: ",
    pos_warning: "قد لا تعمل نقطة البيع بشكل صحيح.",
    some_fail: "تعذّر تحميل بعض البيانات: ",
    pos_available: "الوظائف الأساسية لنقطة البيع ما زالت متاحة.",
    retrying: "جارٍ إعادة المحاولة…",
    retry: "إعادة المحاولة",
    dismiss: "إخفاء التنبيه",
    unknown_error: "خطأ غير معروف",
    "labels.settings": "القائمة والفئات",
    "labels.orders": "الطلبات",
    "labels.registers": "الصناديق",
    "labels.users": "حسابات الموظفين",
    "labels.customers": "العملاء",
    "labels.payments": "المدفوعات",
    "labels.expenses": "المصاريف",
    "labels.expenseCategories": "فئات المصاريف",
    "labels.transactions": "المعاملات",
    "labels.tables": "الطاولات",
    "labels.loyalty": "الولاء",
  },
  common: {
    try_again: "إعادة المحاولة",
    go_home: "العودة إلى الرئيسية",
    loading: "جارٍ التحميل...",
  },
  errors: {
    application_error: "خطأ في التطبيق",
    unexpected_error_occurred: "حدث خطأ غير متوقع",
    go_home: "العودة إلى الرئيسية",
    something_went_wrong: "حدث خطأ ما",
    something_went_wrong_title: "حدث خطأ ما!",
    page_not_found: "الصفحة غير موجودة",
    "404": "404",
  },
} satisfies Namespaces;
