import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

const configDir = fileURLToPath(new URL("../src/config", import.meta.url));

// The host's web view is the Chromium inside Debian's Qt WebEngine 6.4 (Chromium 102).
export default defineConfig({
  plugins: [react()],
  resolve: { alias: { "@config": configDir } },
  server: { fs: { allow: [".", configDir] } },
  build: {
    outDir: "out",
    emptyOutDir: true,
    target: "chrome102",
    cssTarget: "chrome102",
    assetsInlineLimit: 0,
    // The libraries in a chunk of their own keep each chunk under the bundler's size warning.
    rolldownOptions: {
      output: { codeSplitting: { groups: [{ name: "vendor", test: /[\\/]node_modules[\\/]/ }] } },
    },
  },
  test: {
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "out/**", "tests/e2e/**"],
    environment: "node",
  },
});
