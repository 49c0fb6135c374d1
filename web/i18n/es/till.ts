import type { Namespaces } from "../dictionary";

export default {
  print: {
    "reprint.no_permission": "No tiene permiso para reimprimir recibos.",
    "reprint.failed": "La reimpresión falló: no se imprimió nada.",
  },
  loyalty: {
    err_insufficient_points: "No hay suficientes puntos disponibles",
    err_below_min: "Por debajo del canje mínimo",
    err_above_max: "Por encima del máximo por pedido",
    err_payment_not_eligible: "Este método de pago no permite canjear puntos",
    err_products_not_eligible: "Ningún artículo de este pedido admite puntos",
    err_reservation_conflict: "Otro terminal está reservando estos puntos",
    err_invalid_pin: "PIN de seguridad no válido",
  },
} satisfies Namespaces;
