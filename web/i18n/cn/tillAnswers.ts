import type { Namespaces } from "../dictionary";

// The till's answers to staff: the payment-success screen, the floor plan's modes, the
// refused controls' reasons and the register's below-zero question.
export default {
  payment_success: {
    title: "付款完成",
    order: "订单",
    change_due: "应找零",
    paid: "已付金额",
    on_account: "记入顾客账户",
    receipt_printing: "正在打印小票…",
    receipt_printed: "小票已打印",
    receipt_failed: "小票未打印：请检查打印机",
    next: "下一单",
  },
  tables: {
    mode_order: "点单模式",
    mode_layout: "布局模式",
  },
  cash: {
    below_zero_warning:
      "此操作将使收银机余额为负。当前余额：{{current}}，金额：{{amount}}，操作后余额：{{result}}。是否继续？",
  },
  promotions: {
    engine_off:
      "促销已关闭：在“设置 → 常规”中开启“启用促销”之前，收银台不会应用任何促销，无论是否处于活动状态。",
    engine_off_link: "打开 设置 → 常规",
  },
  access: {
    needs_right: "需要“{{right}}”权限：请联系经理",
  },
  "": {
    discount_above_whole: "百分比折扣不能超过 100%。",
  },
} satisfies Namespaces;
