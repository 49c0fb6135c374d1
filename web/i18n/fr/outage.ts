import type { Namespaces } from "../dictionary";

// What the till and the kitchen say through an outage and about other terminals' writes.
export default {
  sync: {
    offline_own_server:
      "Hors ligne : le serveur de données de ce terminal s'est arrêté. Les modifications restent sur cette caisse et sont enregistrées à son retour.",
  },
} satisfies Namespaces;
