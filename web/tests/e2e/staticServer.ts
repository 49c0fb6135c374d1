import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import path from "node:path";

const contentTypes: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".json": "application/json",
  ".txt": "text/plain",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".ico": "image/vnd.microsoft.icon",
  ".woff2": "font/woff2",
};

export type StaticServer = { url: string; close: () => Promise<void> };

/** The request path as a file path under the root, or null when it leaves it. */
function relativePath(url: string): string | null {
  let p = url.split(/[?#]/, 1)[0].replace(/\/$/, "");
  try {
    p = decodeURIComponent(p);
  } catch {
    // A stray % stays as it is, as the host leaves it.
  }
  const segments = p.split(/[/\\]/).filter((s) => s !== "" && s !== ".");
  if (segments.includes("..")) return null;
  return segments.length === 0 ? "index.html" : segments.join("/");
}

async function firstFile(root: string, candidates: string[]) {
  for (const candidate of candidates) {
    try {
      return { file: candidate, body: await readFile(path.join(root, candidate)) };
    } catch {
      // Try the next candidate.
    }
  }
  return null;
}

/**
 * Serves a web build on a free loopback port the way the host's asset scheme does:
 * a path answers its file, then `{path}.html`, then `{path}/index.html`, and
 * anything else gets the root page, so routing happens in the page.
 */
export async function serveStatic(root: string): Promise<StaticServer> {
  const server = createServer(async (req, res) => {
    const rel = relativePath(req.url ?? "/");
    const candidates = rel ? [rel, `${rel}.html`, `${rel}/index.html`] : [];
    const found = await firstFile(root, [...candidates, "index.html"]);
    if (!found) {
      res.writeHead(500, { "Content-Type": "text/plain" });
      res.end(`asset not found: ${rel ?? req.url}`);
      return;
    }
    const type = contentTypes[path.extname(found.file)] ?? "application/octet-stream";
    res.writeHead(200, { "Content-Type": type });
    res.end(found.body);
  });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
