import type { Namespaces } from "../dictionary";

// The account settings page and its notifications menu.
export default {
  account: {
    search_placeholder: "在此搜索",
    title: "账户设置",
    "linked_devices.title": "已关联设备",
    "linked_devices.description": "当前使用您的账户登录的所有设备",
    "linked_devices.logout_all": "从所有设备注销",
    "pin.change_title": "修改 PIN",
    "pin.description": "这是您的密码，用于执行重要操作和开始您的班次。",
    "pin.current_label": "当前 PIN",
    "pin.new_label": "新 PIN",
    "pin.confirm_label": "确认新 PIN",
    "pin.button": "修改 PIN",
  },
  notifications: {
    order: "新订单已创建：",
    payment: "付款已完成：",
    stock: "商品缺货：",
    ready: "可以上菜：",
    promo: "新促销折扣：",
  },
} satisfies Namespaces;
