import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { TestProject } from "vitest/node";
import { serveStatic } from "./staticServer";

declare module "vitest" {
  export interface ProvidedContext {
    baseUrl: string;
  }
}

const outDir = fileURLToPath(new URL("../../out", import.meta.url));

// One server of the built pages for the whole run; each suite opens its own browser.
export default async function setup(project: TestProject) {
  if (!existsSync(`${outDir}/index.html`)) {
    throw new Error(`${outDir}/index.html is missing: run "npm run build" first`);
  }
  const server = await serveStatic(outDir);
  project.provide("baseUrl", server.url);
  return server.close;
}
