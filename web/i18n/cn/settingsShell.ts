import type { Namespaces } from "../dictionary";

// Settings texts the shell holds: the till and kiosk layout switches, weights.
export default {
  settings: {
    promotions_enabled: "启用促销",
    promotions_enabled_desc: "在收银台运行促销引擎和优惠券。",
    weight_system: "称重系统",
    enable_weight_system: "启用称重系统",
    enable_weight_system_desc: "使用称重输入窗口按重量销售商品。",
    default_weight_unit: "默认重量单位",
    default_weight_unit_desc: "未指定单位的称重商品所用单位。",
  },
} satisfies Namespaces;
