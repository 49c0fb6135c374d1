import type { Namespaces } from "../dictionary";

// The promotion voucher ticket; the promotions editor's texts join this namespace.
export default {
  promotions: {
    "ticket.title": "VALE REGALO",
    "ticket.valid_until": "Válido hasta",
    "ticket.min_order": "Pedido mín.",
    "ticket.scan_hint": "Escanear para aplicar",
    "ticket.terms":
      "Se aplican términos y condiciones. No acumulable con otras ofertas salvo indicación. Intransferible.",
    bxgy_summary: "Compra {{x}} y llévate {{y}} gratis",
  },
} satisfies Namespaces;
