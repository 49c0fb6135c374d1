import type { Namespaces } from "../dictionary";

// Settings texts the shell holds: the till and kiosk layout switches, weights.
export default {
  settings: {
    kiosk_items_per_row: "عدد الأصناف في الصف",
    kiosk_items_per_row_desc: "عدد المنتجات في كل صف من قائمة الكشك.",
    kiosk_grid_gap: "تباعد الشبكة",
    kiosk_grid_gap_desc: "المسافة بين بطاقات المنتجات.",
    promotions_enabled: "تفعيل العروض",
    promotions_enabled_desc: "تشغيل محرك العروض والقسائم في الصندوق.",
    weight_system: "نظام الوزن",
    enable_weight_system: "تفعيل نظام الوزن",
    enable_weight_system_desc: "بيع الأصناف بالوزن مع نافذة إدخال الوزن.",
    default_weight_unit: "وحدة الوزن الافتراضية",
    default_weight_unit_desc: "وحدة الأصناف الموزونة التي لا تحدد وحدة.",
    enable_pager: "تفعيل جهاز النداء",
    enable_pager_desc: "يعرض إجراء جهاز نداء الضيف في نقطة البيع.",
    max_held_orders: "الحد الأقصى للطلبات المعلّقة",
    max_held_orders_desc: "عدد الطلبات المعلّقة المسموح به على هذا الجهاز قبل تعليق طلب جديد.",
    track_inventory: "تتبّع المخزون",
    track_inventory_desc:
      "يفعّل إدارة المخزون: استهلاك المكوّنات وخصم المخزون والجرد والهدر والتقارير. تُحفظ البيانات الموجودة عند الإيقاف.",
  },
} satisfies Namespaces;
