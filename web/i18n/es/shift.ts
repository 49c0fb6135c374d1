import type { Namespaces } from "../dictionary";

// The clock cells of the user menu.
export default {
  shift: {
    clock_in: "Entrada",
    clock_out: "Salida",
  },
} satisfies Namespaces;
