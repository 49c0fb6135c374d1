import type { Namespaces } from "../dictionary";

// The cash shift dialog's own texts beside the shared ones of the till's neighbours.
export default {
  cash_shift: {
    register: "الصندوق",
    opened_by: "فتحها",
    since: "منذ",
    cash_refunds: "المبالغ النقدية المستردة",
    error_required: "أدخل مبلغاً.",
    error_invalid: "أدخل رقماً، مثل 12.50.",
    error_negative: "لا يمكن أن يكون المبلغ سالباً.",
    error_zero: "أدخل مبلغاً أكبر من 0.",
    pending_warning: "{{count}} طلب(ات) من هذه الوردية لا تزال معلقة.",
    session_open: "لهذا الصندوق جلسة مفتوحة بالفعل.",
    needs_right: "يتطلب الصلاحية {{right}}.",
    register_cash: "نقد الصندوق",
    opening_gap: "الفرق عن الصندوق",
    gap_question: "من أين يأتي الفرق؟",
    gap_from_safe: "نقد أُحضر من الخزنة",
    gap_to_safe: "نقد أُودع في الخزنة",
    gap_counted: "فرق في العدّ",
    reprint_last_z: "إعادة طباعة آخر تقرير Z",
    no_closed_shift: "لا توجد وردية مغلقة للطباعة.",
    session_closed: "جلسة الصندوق هذه مغلقة بالفعل.",
    no_register: "لا يوجد صندوق نشط يقبل النقد.",
    opened: "تم فتح الوردية",
    movement_saved: "تم تسجيل الحركة النقدية",
    closed: "تم إغلاق الوردية",
    failed: "تعذر حفظ الوردية",
  },
} satisfies Namespaces;
