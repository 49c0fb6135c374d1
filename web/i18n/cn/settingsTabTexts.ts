import type { Namespaces } from "../dictionary";

// The printer, kitchen-queue and shortcut tabs' own texts.
export default {
  settings: {
    android_escpos: "Android ESC/POS 打印",
    bt_printer: "蓝牙打印机",
    bt_printer_desc: "选择已配对的热敏打印机。",
    builtin_printer: "内置打印机",
    builtin_printer_desc:
      "ESC/POS 数据发送至 127.0.0.1:9100，即 SUNMI、PAX、Imin 及大多数 Android 收银终端的本地打印服务。无需任何配置。",
    loading_pos: "正在加载收银设置...",
    not_selected: "未选择",
    paper_width_dots: "58mm = 384 · 80mm = 512 或 576 点",
    printer_ip: "打印机 IP 地址",
    queue_pickup: "排队与取餐系统",
    queue_pickup_desc: "配置面向顾客的订单状态屏和取餐流程。",
    queue_remove_delay: "自动移除延迟（秒）",
    queue_remove_delay_desc: "已取餐订单从屏幕上消失前的时间（秒）。",
    refresh_printer_lists: "刷新打印机列表",
    select_printer_ph: "选择打印机...",
    send_test_receipt: "打印测试小票",
    shortcuts_help_after: "）。更改会立即保存。请避免使用 Alt+F4 等系统保留的快捷键。",
    shortcuts_help_before: "点击快捷键框，然后在键盘上按下所需的组合键（例如 ",
    shortcuts_help_title: "如何录制快捷键？",
    usb_printer: "USB 打印机",
    usb_printer_desc: "通过 USB 连接打印机，然后点击刷新。",
  },
} satisfies Namespaces;
