import { mkdtemp, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import react from "@vitejs/plugin-react";
import type { Browser, Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll } from "vitest";
import { launchBrowser, openPage, type WatchedPage } from "./harness";
import { serveStatic, type StaticServer } from "./staticServer";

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

export interface BundledPageSuite {
  browser: Browser;
  server: StaticServer;
  /** The page the cases share, and what went wrong in it so far. */
  page: Page;
  problems: string[];
  /** Another page on the bundle, once its entry has run. */
  open: () => Promise<WatchedPage>;
}

/**
 * A file's bundled page: what `bundle` writes into a new folder named from `folderPrefix`
 * (inside web/ for an entry that imports the pages' own packages) served on loopback, and a
 * Chromium on it once the entry has put `window[global]`; `prepare` adds to a page before it
 * loads. Started before the file's cases and ended after them, the folder removed.
 */
export function bundledPageSuite(
  options: {
    folderPrefix: string;
    bundle: (dir: string) => Promise<string>;
    global: string;
    prepare?: (page: Page) => unknown;
  },
  timeoutMs?: number,
): BundledPageSuite {
  const suite = {} as BundledPageSuite;
  let dir = "";
  beforeAll(async () => {
    dir = await mkdtemp(options.folderPrefix);
    suite.server = await serveStatic(await options.bundle(dir));
    suite.browser = await launchBrowser();
    suite.open = async () => {
      const watched = await openPage(suite.browser);
      await options.prepare?.(watched.page);
      await watched.page.goto(suite.server.url);
      await watched.page.waitForFunction(
        (name) => (window as unknown as Record<string, unknown>)[name] !== undefined,
        options.global,
      );
      return watched;
    };
    ({ page: suite.page, problems: suite.problems } = await suite.open());
  }, timeoutMs);
  afterAll(async () => {
    await suite.browser?.close();
    await suite.server?.close();
    if (dir) await rm(dir, { recursive: true, force: true });
  });
  return suite;
}
