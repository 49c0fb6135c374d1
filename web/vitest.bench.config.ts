import { defineConfig } from "vitest/config";
import viteConfig from "./vite.config.js";

// Speed benchmarks on the real program, kept out of scripts/test.sh and CI. They bind the
// program's ports, so run one at a time and not beside the smoke suite:
//   env QUENZO_BIN=$PWD/../build/ci/bin/quenzo npm run bench
export default defineConfig({
  ...viteConfig,
  test: {
    include: ["tests/bench/**/*.bench.ts"],
    environment: "node",
    // The pages built into web/out, served as for the end-to-end suites (the menu benchmark).
    globalSetup: ["tests/e2e/globalSetup.ts"],
    testTimeout: 600_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
