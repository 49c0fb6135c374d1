import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { TestProject } from "vitest/node";
import { serveStatic } from "./staticServer";

declare module "vitest" {
  export interface ProvidedContext {
    baseUrl: string;
  }
}

// The pages built into web/out, or into QUENZO_WEB_OUT for a build kept apart.
const outDir = process.env.QUENZO_WEB_OUT ?? fileURLToPath(new URL("../../out", import.meta.url));

// One server of the built pages for the whole run; each suite opens its own browser.
export default async function setup(project: TestProject) {
  if (!existsSync(`${outDir}/index.html`)) {
    throw new Error(`${outDir}/index.html is missing: run "npm run build" first`);
  }
  const server = await serveStatic(outDir);
  project.provide("baseUrl", server.url);
  return server.close;
}
