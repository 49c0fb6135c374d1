import type { Namespaces } from "../dictionary";

// The account settings page and its notifications menu.
export default {
  account: {
    search_placeholder: "Buscar aquí",
    title: "Configuración de la cuenta",
    "linked_devices.title": "Dispositivos vinculados",
    "linked_devices.description": "todos los dispositivos con sesión iniciada en su cuenta",
    "linked_devices.logout_all": "Cerrar sesión en todos los dispositivos",
    "pin.change_title": "Cambiar PIN",
    "pin.description": "Es su clave secreta para realizar acciones importantes y empezar su turno.",
    "pin.current_label": "PIN actual",
    "pin.new_label": "Nuevo PIN",
    "pin.confirm_label": "Confirmar nuevo PIN",
    "pin.button": "Cambiar PIN",
  },
  notifications: {
    order: "Nuevo pedido creado para",
    payment: "Pago completado para",
    stock: "Artículo agotado para",
    ready: "Listo para servir para",
    promo: "Nuevo descuento promocional para",
  },
} satisfies Namespaces;
