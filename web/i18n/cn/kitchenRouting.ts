import type { Namespaces } from "../dictionary";

// The kitchen ticket routing's reports.
export default {
  kds: {
    "routing.no_printer_title": "厨房打印问题",
    "routing.no_printer": "找不到 {{count}} 个项目的打印机（分配：{{key}}）。",
    "routing.offline_title": "工作站离线",
    "routing.offline": "已跳过 {{count}} 个项目：{{name}} 已停用。",
    "routing.print_error_title": "厨房打印错误",
    "routing.print_error": "无法为 {{name}} 生成小票：{{message}}",
    "routing.unknown_error": "未知错误",
  },
} satisfies Namespaces;
