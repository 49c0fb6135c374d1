import { writeFile } from "node:fs/promises";
import path from "node:path";
import react from "@vitejs/plugin-react";
import { build } from "vite";

/**
 * Bundles one entry module into a blank page the way the pages are built (Chromium 102 target,
 * assets emitted as files) and answers the folder to serve. `jsx` entries get React's plugin.
 */
export async function bundleEntryPage(
  dir: string,
  entry: string,
  { jsx = false }: { jsx?: boolean } = {},
): Promise<string> {
  const entryFile = jsx ? "entry.tsx" : "entry.ts";
  await writeFile(path.join(dir, entryFile), entry);
  await writeFile(
    path.join(dir, "index.html"),
    `<!doctype html><html><body><script type="module" src="./${entryFile}"></script></body></html>`,
  );
  const outDir = path.join(dir, "out");
  await build({
    root: dir,
    configFile: false,
    logLevel: "error",
    plugins: jsx ? [react()] : [],
    build: { outDir, target: "chrome102", cssTarget: "chrome102", assetsInlineLimit: 0 },
  });
  return outDir;
}
