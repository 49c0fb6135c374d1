import type { Namespaces } from "../dictionary";

// The customer list, guest customers and the online-customer question.
export default {
  customers: {
    title: "العملاء",
    subtitle: "أدِر قاعدة بيانات عملائك",
    new_customer: "عميل جديد",
    "filters.birthdate_range": "نطاق تاريخ الميلاد",
    "filters.clear": "مسح عوامل التصفية",
    search_placeholder: "ابحث عن العملاء...",
    "table.avatar": "الصورة",
    "table.name": "الاسم",
    "table.phone": "الهاتف",
    "table.status": "الحالة",
    "table.solde": "الرصيد",
    "table.birth_date": "تاريخ الميلاد",
    "table.actions": "الإجراءات",
    "table.no_customers": "لم يتم العثور على عملاء",
    "pagination.showing": "عرض {{start}} إلى {{end}} من أصل {{total}}",
    "pagination.page": "الصفحة {{current}} من {{total}}",
  },
  "": {
    guest_customer: "عميل زائر",
    save_as_customer: "حفظ كعميل",
    save_as_customer_done: "تم حفظ العميل",
    guest_orders_adopted: "تم ربط {{count}} طلب بهذا العميل.",
    link_to_existing_title: "تم العثور على عميل موجود",
    link_to_existing_desc:
      "«{{name}}» لديه رقم الهاتف هذا بالفعل. هل تريد ربط طلبات هذا الزائر به بدلًا من إنشاء نسخة مكررة؟",
    link_to_existing: "ربط بـ {{name}}",
    create_new_customer_anyway: "إنشاء عميل جديد على أي حال",
    cc_ask_title: "إنشاء سجلات عملاء للطلبات عبر الإنترنت؟",
    cc_ask_desc:
      "يمكنك حفظ كل مشترٍ عبر الإنترنت في قائمة عملائك، أو إبقاؤه زائرًا على الطلب (موصى به — يحافظ على نظافة القائمة). يمكن حفظ الزوار كعملاء فرادى في أي وقت. ينطبق هذا الاختيار على كل الطلبات المستقبلية عبر الإنترنت ويمكن تغييره من الإعدادات → التكاملات.",
    cc_ask_keep_guests: "الإبقاء كزوار (موصى به)",
    cc_ask_always_create: "إنشاء عملاء دائمًا",
    "messages.delete_confirmation": "سيُحذف هذا العميل.",
  },
} satisfies Namespaces;
