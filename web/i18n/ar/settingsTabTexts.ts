import type { Namespaces } from "../dictionary";

// The printer, kitchen-queue and shortcut tabs' own texts.
export default {
  settings: {
    android_escpos: "طباعة ESC/POS على Android",
    bt_printer: "طابعة بلوتوث",
    bt_printer_desc: "اختر طابعة حرارية مقترنة.",
    builtin_printer: "الطابعة المدمجة",
    builtin_printer_desc:
      "تُرسَل بيانات ESC/POS إلى 127.0.0.1:9100، خدمة الطباعة المحلية في أجهزة SUNMI وPAX وImin ومعظم أجهزة نقاط البيع بنظام Android. لا حاجة إلى أي إعداد.",
    loading_pos: "جارٍ تحميل إعدادات نقطة البيع...",
    not_selected: "غير محددة",
    paper_width_dots: "58mm = 384 · 80mm = 512 أو 576 نقطة",
    printer_ip: "عنوان IP للطابعة",
    queue_pickup: "نظام الطابور والاستلام",
    queue_pickup_desc: "اضبط شاشة حالة الطلبات المعروضة للعملاء ومسار استلام الطلبات.",
    queue_remove_delay: "مهلة الإزالة التلقائية (بالثواني)",
    queue_remove_delay_desc: "المدة (بالثواني) قبل أن يختفي الطلب المُستلَم من الشاشة.",
    refresh_printer_lists: "تحديث قوائم الطابعات",
    select_printer_ph: "اختر طابعة...",
    send_test_receipt: "إرسال إيصال تجريبي",
    shortcuts_help_after: "). يُحفَظ التغيير فورًا. تجنّب اختصارات النظام المحجوزة مثل Alt+F4.",
    shortcuts_help_before:
      "انقر على خانة الاختصار ثم اضغط على مجموعة المفاتيح المطلوبة في لوحة المفاتيح (مثل ",
    shortcuts_help_title: "كيف تسجّل اختصارًا؟",
    usb_printer: "طابعة USB",
    usb_printer_desc: "وصّل الطابعة عبر USB ثم اضغط تحديث.",
  },
} satisfies Namespaces;
