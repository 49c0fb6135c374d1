import type { Namespaces } from "../dictionary";

// The customer list, guest customers and the online-customer question.
export default {
  customers: {
    title: "顾客",
    subtitle: "管理您的顾客资料库",
    new_customer: "新顾客",
    "filters.birthdate_range": "生日范围",
    "filters.clear": "清除筛选",
    search_placeholder: "搜索顾客...",
    "table.avatar": "头像",
    "table.name": "姓名",
    "table.phone": "电话",
    "table.status": "状态",
    "table.solde": "余额",
    "table.birth_date": "出生日期",
    "table.actions": "操作",
    "table.no_customers": "未找到顾客",
    "pagination.showing": "显示第 {{start}} 至 {{end}} 条，共 {{total}} 条",
    "pagination.page": "第 {{current}} 页，共 {{total}} 页",
  },
  "": {
    guest_customer: "散客",
    save_as_customer: "保存为顾客",
    save_as_customer_done: "顾客已保存",
    guest_orders_adopted: "已将 {{count}} 个订单关联到该顾客。",
    link_to_existing_title: "发现已有顾客",
    link_to_existing_desc:
      "“{{name}}”已使用此电话号码。是否将该散客的订单关联到此顾客，而不是新建重复顾客？",
    link_to_existing: "关联到 {{name}}",
    create_new_customer_anyway: "仍然新建顾客",
    cc_ask_title: "为线上订单创建顾客记录？",
    cc_ask_desc:
      "您可以将每位线上买家保存到顾客列表，或在订单中保留为散客（推荐 — 保持顾客列表整洁）。散客可随时单独保存为顾客。此选择适用于今后所有线上订单，可在 设置 → 集成 中更改。",
    cc_ask_keep_guests: "保留为散客（推荐）",
    cc_ask_always_create: "始终创建顾客",
    "messages.delete_confirmation": "此顾客将被删除。",
  },
} satisfies Namespaces;
