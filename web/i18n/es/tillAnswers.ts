import type { Namespaces } from "../dictionary";

// The till's answers to staff: the payment-success screen, the floor plan's modes, the
// refused controls' reasons and the register's below-zero question.
export default {
  payment_success: {
    title: "Pago completado",
    order: "Pedido",
    change_due: "Cambio a devolver",
    paid: "Importe pagado",
    on_account: "En la cuenta del cliente",
    receipt_printing: "Imprimiendo el ticket…",
    receipt_printed: "Ticket impreso",
    receipt_failed: "Ticket no impreso: revise la impresora",
    next: "Siguiente pedido",
  },
  tables: {
    mode_order: "Modo pedidos",
    mode_layout: "Modo diseño",
  },
  cash: {
    below_zero_warning:
      "Esta operación dejará la caja en negativo. Saldo actual: {{current}}, importe: {{amount}}, saldo resultante: {{result}}. ¿Desea continuar?",
  },
  promotions: {
    engine_off:
      "Las promociones están desactivadas: la caja no aplica ninguna, activa o no, hasta que se active Habilitar promociones en Ajustes → General.",
    engine_off_link: "Abrir Ajustes → General",
  },
  access: {
    needs_right: "Requiere {{right}}: pídalo a un encargado",
  },
  "": {
    discount_above_whole: "Un descuento en porcentaje no puede superar el 100 %.",
  },
} satisfies Namespaces;
