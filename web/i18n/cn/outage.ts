import type { Namespaces } from "../dictionary";

// What the till and the kitchen say through an outage and about other terminals' writes.
export default {
  sync: {
    offline_own_server:
      "离线：本终端自己的数据服务器已停止。更改保留在此收银台上，恢复后自动保存。",
  },
  kds: {
    "late.badge": "断线期间已打印",
    "late.dropped_title": "厨房卡片未显示",
    "late.dropped_completed":
      "订单 {{num}} 在断线期间打印的卡片未放到厨房显示屏上：该订单在此期间已完成。",
    "late.dropped_cancelled":
      "订单 {{num}} 在断线期间打印的卡片未放到厨房显示屏上：该订单在此期间已取消。",
    "late.dropped_refunded":
      "订单 {{num}} 在断线期间打印的卡片未放到厨房显示屏上：该订单在此期间已退款。",
    "late.dropped_removed":
      "订单 {{num}} 在断线期间打印的卡片未放到厨房显示屏上：该订单在此期间已被删除。",
    "late.refused":
      "订单 {{num}} 在断线期间打印的卡片被数据服务器拒绝（{{reason}}）。它不在厨房显示屏上。",
    "send.printed_later_title": "已打印；连接恢复后显示屏会收到",
    "send.printed_lines": "{{lines}}：已在厨房打印。",
  },
  pos: {
    "elsewhere.paid": "已在另一终端付款",
    "elsewhere.cancelled": "已在另一终端取消",
    "elsewhere.refunded": "已在另一终端退款",
    "elsewhere.closed": "已在另一终端关闭",
    "elsewhere.desc": "订单 {{number}} 已不在此收银台上打开；下一行将开始新订单。",
  },
} satisfies Namespaces;
