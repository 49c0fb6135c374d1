// Runs with the pages' installed vitest and pocketbase SDK (web/node_modules).
import { fileURLToPath } from "node:url";

const web = fileURLToPath(new URL("../../../web/node_modules/", import.meta.url));

export default {
  resolve: {
    alias: {
      pocketbase: web + "pocketbase/dist/pocketbase.es.mjs",
      eventsource: web + "eventsource/dist/index.js",
    },
  },
  test: {
    include: ["**/*.test.ts"],
    testTimeout: 30000,
    hookTimeout: 30000,
    pool: "forks",
  },
};
