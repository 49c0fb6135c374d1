import type { Namespaces } from "../dictionary";

// The promotion voucher ticket; the promotions editor's texts join this namespace.
export default {
  promotions: {
    "ticket.title": "礼品券",
    "ticket.valid_until": "有效期至",
    "ticket.min_order": "最低消费",
    "ticket.scan_hint": "扫码使用",
    "ticket.terms": "适用条款与条件。除非另有说明，不可与其他优惠同时使用。不可转让。",
    bxgy_summary: "买 {{x}} 送 {{y}}",
  },
} satisfies Namespaces;
