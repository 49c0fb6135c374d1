import type { Namespaces } from "../dictionary";

// The sync status banner and the error pages.
export default {
  sync: {
    critical_fail: "No se pudieron cargar datos esenciales: ",
    pos_warning: "Es posible que el TPV no funcione correctamente.",
    some_fail: "No se pudieron cargar algunos datos: ",
    pos_available: "Las funciones principales del TPV siguen disponibles.",
    retrying: "Reintentando…",
    retry: "Reintentar",
    dismiss: "Ocultar aviso",
    unknown_error: "Error desconocido",
    "labels.settings": "Menú y categorías",
    "labels.orders": "Pedidos",
    "labels.registers": "Cajas",
    "labels.users": "Cuentas del personal",
    "labels.customers": "Clientes",
    "labels.payments": "Pagos",
    "labels.expenses": "Gastos",
    "labels.expenseCategories": "Categorías de gastos",
    "labels.transactions": "Transacciones",
    "labels.tables": "Mesas",
    "labels.loyalty": "Fidelidad",
  },
  common: {
    try_again: "Reintentar",
    go_home: "Ir al inicio",
    loading: "Cargando...",
  },
  errors: {
    application_error: "Error de la aplicación",
    unexpected_error_occurred: "Se produjo un error inesperado",
    go_home: "Ir al inicio",
    something_went_wrong: "Algo salió mal",
    something_went_wrong_title: "¡Algo salió mal!",
    page_not_found: "Página no encontrada",
    "404": "404",
  },
} satisfies Namespaces;
