import { describe, expect, it } from "vitest";
import { spawn, spawnSync } from "node:child_process";
import { rmSync } from "node:fs";
import { join } from "node:path";
import { client, MIGRATIONS, serverBinary, startServer } from "./server";

describe("durability", () => {
  it("keeps every acknowledged create, signed in or not, across a kill -9", async () => {
    const server = await startServer();
    const admin = await server.admin();
    await admin.collections.create({
      name: "sales",
      createRule: "",
      viewRule: "",
      listRule: "",
      fields: [{ name: "n", type: "number" }],
    });
    const pb = client(server);
    const acknowledged: string[] = [];
    let stop = false;
    // Half the writers signed in, so that cached sign-ins are part of the load.
    const writers = Array.from({ length: 16 }, async (_, w) => {
      const as = w % 2 ? admin : pb;
      for (let i = 0; !stop; i++) {
        try {
          acknowledged.push((await as.collection("sales").create({ n: w * 100000 + i })).id);
        } catch {
          return; // the server is gone
        }
      }
    });
    await new Promise((ok) => setTimeout(ok, 400));
    server.process.kill("SIGKILL");
    stop = true;
    await Promise.all(writers);
    expect(acknowledged.length).toBeGreaterThan(0);

    const integrity = spawnSync(
      "sqlite3",
      [join(server.dir, "data.db"), "PRAGMA integrity_check;"],
      {
        encoding: "utf8",
      },
    );
    expect(integrity.stdout.trim()).toBe("ok");

    const again = spawn(serverBinary(), [
      "serve",
      "--http=127.0.0.1:0",
      "--dir",
      server.dir,
      "--migrationsDir",
      MIGRATIONS,
    ]);
    const url = await new Promise<string>((ok) => {
      let out = "";
      again.stdout.on("data", (c) => {
        out += c.toString();
        const m = out.match(/Server started at (http:\/\/[\d.]+:\d+)/);
        if (m) ok(m[1]);
      });
    });
    const restarted = client({ ...server, url });
    const stored = new Set(
      (await restarted.collection("sales").getFullList({ fields: "id" })).map((r) => r.id),
    );
    expect(acknowledged.filter((id) => !stored.has(id))).toEqual([]);
    again.kill("SIGTERM");
    await new Promise((ok) => again.on("exit", ok));
    rmSync(server.dir, { recursive: true, force: true });
  });
});
