import type { Namespaces } from "../dictionary";

// The cash shift dialog's own texts beside the shared ones of the till's neighbours.
export default {
  cash_shift: {
    register: "收银机",
    opened_by: "开班人",
    since: "开始于",
    cash_refunds: "现金退款",
    error_required: "请输入金额。",
    error_invalid: "请输入数字，例如 12.50。",
    error_negative: "金额不能为负数。",
    error_zero: "请输入大于 0 的金额。",
    pending_warning: "本班次仍有 {{count}} 个订单待处理。",
    session_open: "该收银机已有一个未结班次。",
    needs_right: "需要权限 {{right}}。",
    register_cash: "收银机现金",
    opening_gap: "与收银机的差额",
    gap_question: "差额从何而来？",
    gap_from_safe: "从保险箱取来的现金",
    gap_to_safe: "存入保险箱的现金",
    gap_counted: "清点差异",
    reprint_last_z: "重新打印上一份 Z 报表",
    no_closed_shift: "没有可打印的已结班次。",
    session_closed: "该收银班次已结束。",
    no_register: "没有接受现金的启用收银机。",
    opened: "班次已开始",
    movement_saved: "现金收支已记录",
    closed: "班次已结束",
    failed: "无法保存班次",
  },
} satisfies Namespaces;
