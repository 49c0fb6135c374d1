import type { Namespaces } from "../dictionary";

// What the till and the kitchen say through an outage and about other terminals' writes.
export default {
  sync: {
    offline_own_server:
      "Sin conexión: el servidor de datos de este terminal se detuvo. Los cambios se quedan en esta caja y se guardan cuando vuelva.",
  },
} satisfies Namespaces;
