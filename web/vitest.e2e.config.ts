import { availableParallelism } from "node:os";
import { defineConfig } from "vitest/config";
import viteConfig from "./vite.config.js";
import { machineSettings } from "./tests/machineSettings.js";

// End-to-end runner (`npm run e2e`): globalSetup serves the built pages (web/out,
// so build first) on a loopback port with the host's fallback rule, and each
// tests/e2e/*.e2e.ts suite drives Debian's Chromium through playwright-core.
// The pages' own build settings (the @config alias) apply; the unit-test ones do not.
export default defineConfig({
  ...viteConfig,
  test: {
    include: ["tests/e2e/**/*.e2e.ts"],
    environment: "node",
    env: machineSettings,
    globalSetup: ["tests/e2e/globalSetup.ts"],
    setupFiles: ["tests/allLanguages.ts", "tests/e2e/failOnPageFaults.ts"],
    // Each suite drives a Chromium and its own data server: more suites at once than half the
    // cores starve them. A page walked through in five languages takes over a minute on a busy
    // machine.
    maxWorkers: Math.max(2, Math.floor(availableParallelism() / 2)),
    testTimeout: 120_000,
    hookTimeout: 60_000,
  },
});
