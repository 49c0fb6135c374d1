import type { Namespaces } from "../dictionary";

// The clock cells of the user menu.
export default {
  shift: {
    clock_in: "Pointage d'entrée",
    clock_out: "Pointage de sortie",
  },
} satisfies Namespaces;
