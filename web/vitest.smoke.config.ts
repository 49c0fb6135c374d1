import { defineConfig } from "vitest/config";
import viteConfig from "./vite.config.js";
import { machineSettings } from "./tests/machineSettings.js";

// The real-app smoke suite: QUENZO_BIN names the built program, which runs under its own Xvfb.
export default defineConfig({
  ...viteConfig,
  test: {
    include: ["tests/smoke/**/*.smoke.ts"],
    environment: "node",
    env: machineSettings,
    setupFiles: ["tests/allLanguages.ts"],
    testTimeout: 60_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
