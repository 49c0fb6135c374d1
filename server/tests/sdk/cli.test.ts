import { afterAll, describe, expect, it } from "vitest";
import { spawn, spawnSync } from "node:child_process";
import { createHmac } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync, mkdirSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { MIGRATIONS, serverBinary, startServer } from "./server";

const dirs: string[] = [];
function tempDir(): string {
  const d = mkdtempSync(join(tmpdir(), "qz-cli-"));
  dirs.push(d);
  return d;
}
afterAll(() => dirs.forEach((d) => rmSync(d, { recursive: true, force: true })));

// Seeding the built-in administrator writes initial-admin.json: into a folder of the run, never
// into ~/.config.
const env = { ...process.env, XDG_CONFIG_HOME: tempDir() };

const run = (args: string[], input?: string) =>
  spawnSync(serverBinary(), args, { input, encoding: "utf8", env });

describe("command line", () => {
  it("applies migrations once and records them", () => {
    const dir = tempDir();
    const first = run(["migrate", "up", "--dir", dir, "--migrationsDir", MIGRATIONS]);
    expect(first.status).toBe(0);
    expect(first.stdout).toContain("0001_users.json");
    const again = run(["migrate", "up", "--dir", dir, "--migrationsDir", MIGRATIONS]);
    expect(again.status).toBe(0);
    expect(again.stdout).not.toContain("0001_users.json");
  });

  it("fails with a message naming the broken file and keeps the earlier ones", () => {
    const dir = tempDir();
    const migrations = join(dir, "m");
    mkdirSync(migrations);
    writeFileSync(
      join(migrations, "0001_a.json"),
      JSON.stringify({ collections: [{ name: "a", fields: [] }] }),
    );
    writeFileSync(
      join(migrations, "0002_b.json"),
      JSON.stringify({
        collections: [{ name: "b", fields: [{ name: "r", type: "relation", collectionId: "zz" }] }],
      }),
    );
    const res = run(["migrate", "up", "--dir", join(dir, "pb"), "--migrationsDir", migrations]);
    expect(res.status).not.toBe(0);
    expect(res.stderr).toContain("0002_b.json");
    const missing = run([
      "migrate",
      "up",
      "--dir",
      join(dir, "pb"),
      "--migrationsDir",
      join(dir, "none"),
    ]);
    expect(missing.status).toBe(0);
  });

  it("still serves when a schema file fails, reporting it", async () => {
    const dir = tempDir();
    const migrations = join(dir, "m");
    mkdirSync(migrations);
    writeFileSync(join(migrations, "0001_bad.json"), "{ not json");
    const child = spawn(
      serverBinary(),
      ["serve", "--http=127.0.0.1:0", "--dir", join(dir, "pb"), "--migrationsDir", migrations],
      { env },
    );
    let err = "";
    child.stderr.on("data", (c) => (err += c.toString()));
    const url = await new Promise<string>((ok) => {
      let out = "";
      child.stdout.on("data", (c) => {
        out += c.toString();
        const m = out.match(/Server started at (http:\/\/[\d.]+:\d+)/);
        if (m) ok(m[1]);
      });
    });
    expect((await fetch(url + "/api/health")).status).toBe(200);
    expect(err).toContain("0001_bad.json");
    child.kill("SIGTERM");
    await new Promise((ok) => child.on("exit", ok));
  });

  it("upserts the superuser with the password on standard input, never echoing it", () => {
    const dir = tempDir();
    const first = run(
      ["superuser", "upsert", "root@quenzo.test", "-", "--dir", dir],
      "first-password\n",
    );
    expect(first.status).toBe(0);
    expect(first.stdout + first.stderr).not.toContain("first-password");
    const second = run([
      "superuser",
      "upsert",
      "root@quenzo.test",
      "second-password",
      "--dir",
      dir,
    ]);
    expect(second.status).toBe(0);
    const short = run(["superuser", "upsert", "root@quenzo.test", "-", "--dir", dir], "short\n");
    expect(short.status).not.toBe(0);
    expect(statSync(join(dir, ".token_secret")).mode & 0o777).toBe(0o600);
  });

  it("runs concurrent upserts on one folder safely", async () => {
    const dir = tempDir();
    const runs = Array.from(
      { length: 4 },
      (_, i) =>
        new Promise<number | null>((ok) => {
          const p = spawn(
            serverBinary(),
            ["superuser", "upsert", `u${i}@quenzo.test`, `password-${i}00`, "--dir", dir],
            { env },
          );
          p.on("exit", ok);
        }),
    );
    expect(await Promise.all(runs)).toEqual([0, 0, 0, 0]);
  });

  it("runs concurrent migrate up on one folder safely", async () => {
    const dir = tempDir();
    const runs = Array.from(
      { length: 4 },
      () =>
        new Promise<number | null>((ok) => {
          const p = spawn(
            serverBinary(),
            ["migrate", "up", "--dir", dir, "--migrationsDir", MIGRATIONS],
            { env },
          );
          p.on("exit", ok);
        }),
    );
    expect(await Promise.all(runs)).toEqual([0, 0, 0, 0]);
    expect(run(["migrate", "up", "--dir", dir, "--migrationsDir", MIGRATIONS]).stdout).toContain(
      "No new migrations",
    );
  });

  it("exits non-zero at once when the port is taken", async () => {
    const blocker = createServer();
    await new Promise<void>((ok) => blocker.listen(0, "127.0.0.1", ok));
    const port = (blocker.address() as { port: number }).port;
    const res = run(["serve", `--http=127.0.0.1:${port}`, "--dir", tempDir()]);
    blocker.close();
    expect(res.status).not.toBe(0);
    expect(res.stderr).toContain("Cannot listen");
  });

  it("stops on SIGTERM within the host's wait", async () => {
    const server = await startServer();
    const started = Date.now();
    expect(await server.stop()).toBe(0);
    expect(Date.now() - started).toBeLessThan(3000);
  });

  it("answers the identity challenge with the data folder's key", async () => {
    const server = await startServer();
    const challenge = "0123456789abcdef0123456789abcdef";
    const res = await fetch(server.url + "/api/quenzo/identify", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ challenge }),
    });
    const keyFile = join(server.dir, ".quenzo_identity_key");
    const key = readFileSync(keyFile, "utf8");
    expect(key).toMatch(/^[0-9a-f]{64}$/);
    expect(statSync(keyFile).mode & 0o777).toBe(0o600);
    expect((await res.json()).proof).toBe(
      createHmac("sha256", Buffer.from(key, "hex")).update(challenge).digest("hex"),
    );
    const short = await fetch(server.url + "/api/quenzo/identify", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ challenge: "short" }),
    });
    expect(short.status).toBe(400);
    const health = await fetch(server.url + "/api/health");
    expect(await health.json()).toEqual({ code: 200, message: "API is healthy.", data: {} });
    const preflight = await fetch(server.url + "/api/health", {
      method: "OPTIONS",
      headers: {
        Origin: "quenzo://localhost",
        "Access-Control-Request-Method": "PATCH",
        "Access-Control-Request-Headers": "authorization,content-type",
        "Access-Control-Request-Private-Network": "true",
      },
    });
    expect(preflight.status).toBe(204);
    expect(preflight.headers.get("access-control-allow-private-network")).toBe("true");
    expect(preflight.headers.get("access-control-allow-methods")).toContain("DELETE");
    expect((await fetch(server.url + "/api/nowhere")).status).toBe(404);
    await server.stop();
  });
});
