import { defineConfig, type Plugin } from "vitest/config";
import react from "@vitejs/plugin-react";
import autoprefixer from "autoprefixer";
import tailwindcss from "tailwindcss";
import { fileURLToPath } from "node:url";
import { cssFaults } from "./cssFloor.js";
import tailwindConfig from "./tailwind.config.js";

const SHELL_LIBRARIES =
  /[\\/]node_modules[\\/](react|react-dom|scheduler|react-router|zustand|pocketbase|@radix-ui|@floating-ui|lucide-react|clsx|tailwind-merge|@tanstack)[\\/]/;

const configDir = fileURLToPath(new URL("../src/config", import.meta.url));

/** Fails the build on a style sheet that Chromium 102 would partly drop. */
function chromium102Css(): Plugin {
  return {
    name: "quenzo-chromium-102-css",
    apply: "build",
    generateBundle(_options, bundle) {
      const faults = Object.values(bundle).flatMap((file) =>
        file.type === "asset" && file.fileName.endsWith(".css")
          ? cssFaults(String(file.source)).map((f) => `${file.fileName}: ${f}`)
          : [],
      );
      if (faults.length > 0) this.error(`CSS above Chromium 102: ${faults.join(", ")}`);
    },
  };
}

// The host's web view is the Chromium inside Debian's Qt WebEngine 6.4 (Chromium 102).
export default defineConfig({
  plugins: [react(), chromium102Css()],
  resolve: { alias: { "@config": configDir } },
  server: { fs: { allow: [".", configDir] } },
  css: {
    postcss: {
      plugins: [
        tailwindcss(tailwindConfig),
        autoprefixer({ overrideBrowserslist: ["chrome >= 102"] }),
      ],
    },
  },
  build: {
    outDir: "out",
    emptyOutDir: true,
    target: "chrome102",
    cssTarget: "chrome102",
    assetsInlineLimit: 0,
    // The libraries every screen needs in a chunk of their own keep each chunk under the
    // bundler's size warning. The others (documents, charts) stay with the screens that import
    // them: in one chunk with the rest, the start would load and run them all before its first
    // screen.
    rolldownOptions: {
      output: { codeSplitting: { groups: [{ name: "vendor", test: SHELL_LIBRARIES }] } },
    },
  },
  test: {
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "out/**", "tests/e2e/**"],
    environment: "node",
    setupFiles: ["tests/allLanguages.ts"],
    // Dialogs drawn in jsdom take several seconds when the machine is busy building.
    testTimeout: 20_000,
  },
});
