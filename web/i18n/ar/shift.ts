import type { Namespaces } from "../dictionary";

// The clock cells of the user menu.
export default {
  shift: {
    clock_in: "تسجيل الحضور",
    clock_out: "تسجيل الانصراف",
  },
} satisfies Namespaces;
