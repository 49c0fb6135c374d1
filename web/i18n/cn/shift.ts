import type { Namespaces } from "../dictionary";

// The clock cells of the user menu.
export default {
  shift: {
    clock_in: "上班打卡",
    clock_out: "下班打卡",
  },
} satisfies Namespaces;
