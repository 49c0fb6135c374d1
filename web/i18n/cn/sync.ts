import type { Namespaces } from "../dictionary";

// The sync status banner and the error pages.
export default {
  sync: {
    critical_fail: "关键数据加载失败：",
    pos_warning: "收银系统可能无法正常工作。",
    some_fail: "部分数据加载失败：",
    pos_available: "收银核心功能仍可使用。",
    retrying: "正在重试…",
    retry: "重试",
    dismiss: "关闭提示",
    unknown_error: "未知错误",
    "labels.settings": "菜单和分类",
    "labels.orders": "订单",
    "labels.registers": "收银机",
    "labels.users": "员工账户",
    "labels.customers": "客户",
    "labels.payments": "付款",
    "labels.expenses": "支出",
    "labels.expenseCategories": "支出类别",
    "labels.transactions": "交易",
    "labels.tables": "餐桌",
    "labels.loyalty": "会员积分",
  },
  common: {
    try_again: "重试",
    go_home: "返回首页",
    loading: "加载中...",
  },
  errors: {
    application_error: "应用程序错误",
    unexpected_error_occurred: "发生了意外错误",
    go_home: "返回首页",
    something_went_wrong: "出错了",
    something_went_wrong_title: "出错了！",
    page_not_found: "页面未找到",
    "404": "404",
  },
} satisfies Namespaces;
