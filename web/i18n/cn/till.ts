import type { Namespaces } from "../dictionary";

export default {
  print: {
    "reprint.no_permission": "您没有重新打印小票的权限。",
    "reprint.failed": "重新打印失败——未打印任何内容。",
  },
  loyalty: {
    err_insufficient_points: "可用积分不足",
    err_below_min: "低于最低兑换积分",
    err_above_max: "超过每单最高兑换积分",
    err_payment_not_eligible: "此支付方式不能兑换积分",
    err_products_not_eligible: "此订单没有可兑换的商品",
    err_reservation_conflict: "另一台终端正在占用这些积分",
    err_invalid_pin: "安全 PIN 无效",
  },
} satisfies Namespaces;
