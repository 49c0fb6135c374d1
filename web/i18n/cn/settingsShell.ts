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
    enable_pager: "启用取餐呼叫器",
    enable_pager_desc: "在收银台提供顾客呼叫器操作。",
    max_held_orders: "最多挂单数",
    max_held_orders_desc: "本终端在挂起新订单前允许的挂单数量。",
    track_inventory: "跟踪库存",
    track_inventory_desc:
      "启用库存管理：原料用量、扣减库存、盘点、损耗和报表。关闭时保留现有数据。",
    kiosk_items_per_row: "每行商品数",
    kiosk_items_per_row_desc: "自助点餐菜单每行显示的产品数量。",
    kiosk_grid_gap: "网格间距",
    kiosk_grid_gap_desc: "产品卡片之间的间距。",
  },
} satisfies Namespaces;
