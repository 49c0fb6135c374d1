import type { Namespaces } from "../dictionary";

// Settings texts the shell holds: the till and kiosk layout switches, weights.
export default {
  settings: {
    kiosk_items_per_row: "الأصناف في كل صف",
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
  },
} satisfies Namespaces;
