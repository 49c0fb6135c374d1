import type { Namespaces } from "../dictionary";

// The till's answers to staff: the payment-success screen, the floor plan's modes, the
// refused controls' reasons and the register's below-zero question.
export default {
  payment_success: {
    title: "تم الدفع",
    order: "الطلب",
    change_due: "الباقي للزبون",
    paid: "المبلغ المدفوع",
    on_account: "على حساب الزبون",
    receipt_printing: "جارٍ طباعة الإيصال…",
    receipt_printed: "تمت طباعة الإيصال",
    receipt_failed: "لم يُطبع الإيصال: تحقق من الطابعة",
    next: "الطلب التالي",
  },
  tables: {
    mode_order: "وضع الطلبات",
    mode_layout: "وضع التخطيط",
  },
  cash: {
    below_zero_warning:
      "سيجعل هذا رصيد الصندوق سالبًا. الرصيد الحالي: {{current}}، المبلغ: {{amount}}، الرصيد الناتج: {{result}}. هل تريد المتابعة؟",
  },
  promotions: {
    engine_off:
      "العروض متوقفة: لا يطبّق نظام البيع أيّ عرض، نشطًا كان أم لا، حتى يُفعَّل «تفعيل العروض» في الإعدادات ← عام.",
    engine_off_link: "فتح الإعدادات ← عام",
  },
  access: {
    needs_right: "يتطلب {{right}}: اطلب ذلك من المدير",
  },
  "": {
    discount_above_whole: "لا يمكن أن يتجاوز الخصم بالنسبة المئوية 100 %.",
  },
} satisfies Namespaces;
