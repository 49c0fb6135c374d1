import type { Namespaces } from "../dictionary";

// The customer list, guest customers and the online-customer question.
export default {
  customers: {
    title: "Clientes",
    subtitle: "Gestione su base de clientes",
    new_customer: "Nuevo cliente",
    "filters.birthdate_range": "Rango de cumpleaños",
    "filters.clear": "Borrar filtros",
    search_placeholder: "Buscar clientes...",
    "table.avatar": "Foto",
    "table.name": "Nombre",
    "table.phone": "Teléfono",
    "table.status": "Estado",
    "table.solde": "Saldo",
    "table.birth_date": "Fecha de nacimiento",
    "table.actions": "Acciones",
    "table.no_customers": "No se encontraron clientes",
    "pagination.showing": "Mostrando {{start}} a {{end}} de {{total}} registros",
    "pagination.page": "Página {{current}} de {{total}}",
  },
  "": {
    guest_customer: "Cliente invitado",
    save_as_customer: "Guardar como cliente",
    save_as_customer_done: "Cliente guardado",
    guest_orders_adopted: "{{count}} pedido(s) vinculado(s) a este cliente.",
    link_to_existing_title: "Se encontró un cliente existente",
    link_to_existing_desc:
      "«{{name}}» ya tiene este teléfono. ¿Vincular los pedidos de este invitado a ese cliente en lugar de crear un duplicado?",
    link_to_existing: "Vincular a {{name}}",
    create_new_customer_anyway: "Crear un cliente nuevo de todos modos",
    cc_ask_title: "¿Crear fichas de cliente para los pedidos en línea?",
    cc_ask_desc:
      "Puede guardar a cada comprador en línea en su lista de clientes o mantenerlos como invitados en el pedido (recomendado: la lista se mantiene limpia). Los invitados pueden guardarse como clientes en cualquier momento. Esta elección se aplica a todos los pedidos en línea futuros y se cambia en Ajustes → Integraciones.",
    cc_ask_keep_guests: "Mantener como invitados (recomendado)",
    cc_ask_always_create: "Crear siempre clientes",
    "messages.delete_confirmation": "Este cliente se eliminará.",
  },
} satisfies Namespaces;
