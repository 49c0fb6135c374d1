import type { Namespaces } from "../dictionary";

// The account settings page and its notifications menu.
export default {
  account: {
    search_placeholder: "ابحث هنا",
    title: "إعدادات الحساب",
    "linked_devices.title": "الأجهزة المرتبطة",
    "linked_devices.description": "كل الأجهزة المتصلة حاليًا بحسابك",
    "linked_devices.logout_all": "تسجيل الخروج من كل الأجهزة",
    "pin.change_title": "تغيير الرمز السري",
    "pin.description": "هذا رمزك السري الذي يُستخدم لتنفيذ الإجراءات المهمة ولبدء مناوبتك.",
    "pin.current_label": "الرمز السري الحالي",
    "pin.new_label": "الرمز السري الجديد",
    "pin.confirm_label": "تأكيد الرمز السري الجديد",
    "pin.button": "تغيير الرمز السري",
  },
  notifications: {
    order: "طلب جديد أُنشئ لـ",
    payment: "اكتمل الدفع لـ",
    stock: "صنف نفد من المخزون لـ",
    ready: "جاهز للتقديم لـ",
    promo: "خصم ترويجي جديد لـ",
  },
} satisfies Namespaces;
