import type { Namespaces } from "../dictionary";

// The account settings page and its notifications menu.
export default {
  account: {
    search_placeholder: "Rechercher ici",
    title: "Paramètres du compte",
    "linked_devices.title": "Appareils liés",
    "linked_devices.description": "tous les appareils actuellement connectés avec votre compte",
    "linked_devices.logout_all": "Déconnecter tous les appareils",
    "pin.change_title": "Changer le code PIN",
    "pin.description":
      "Votre code secret, utilisé pour les actions importantes et pour commencer votre service.",
    "pin.current_label": "Code PIN actuel",
    "pin.new_label": "Nouveau code PIN",
    "pin.confirm_label": "Confirmer le nouveau code PIN",
    "pin.button": "Changer le code PIN",
  },
  notifications: {
    order: "Nouvelle commande créée pour",
    payment: "Paiement effectué pour",
    stock: "Article en rupture pour",
    ready: "Prêt à servir pour",
    promo: "Nouvelle remise promo pour",
  },
} satisfies Namespaces;
