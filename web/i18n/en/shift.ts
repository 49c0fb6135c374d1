import type { Namespaces } from "../dictionary";

// The clock cells of the user menu.
export default {
  shift: {
    clock_in: "Clock In",
    clock_out: "Clock Out",
  },
} satisfies Namespaces;
