import type { Namespaces } from "../dictionary";

// The sales report's role preview and the dashboard's badges of the kitchen's two first states.
export default {
  zpreview: {
    button: "按角色预览",
    title: "Z 报表 — 按角色预览",
    subtitle: "打印前查看每个角色看到的内容。隐藏的金额显示为 ••••。",
    cannot_view: "该角色无法查看 Z 报表。",
  },
  status: {
    sent_to_kitchen: "已送厨房",
    in_preparation: "准备中",
  },
} satisfies Namespaces;
