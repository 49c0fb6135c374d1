import { describe, expect, it } from "vitest";
import { spawnSync } from "node:child_process";
import { existsSync, rmSync, statSync } from "node:fs";
import { connect, type Socket } from "node:net";
import { join } from "node:path";
import { startServer } from "./server";

function sqlite(db: string, sql: string): string {
  return spawnSync("sqlite3", [db, sql], { encoding: "utf8" }).stdout.trim();
}

function open(url: string): Promise<Socket> {
  const { hostname, port } = new URL(url);
  return new Promise((ok, fail) => {
    const s = connect(Number(port), hostname, () => ok(s));
    s.on("error", fail);
  });
}

function refused(url: string): Promise<boolean> {
  return open(url).then(
    (s) => (s.destroy(), false),
    () => true,
  );
}

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms));

describe("graceful shutdown", () => {
  it("answers the request in flight, ends event streams and leaves a checkpointed database", async () => {
    const server = await startServer();
    const admin = await server.admin();
    await admin.collections.create({
      name: "notes",
      createRule: "",
      listRule: "",
      viewRule: "",
      fields: [{ name: "text", type: "text" }],
    });
    await admin.collection("notes").create({ text: "before" });

    // A realtime stream, read raw so its end is seen as the end of the body.
    const stream = await fetch(server.url + "/api/realtime");
    const reader = stream.body!.getReader();
    expect(new TextDecoder().decode((await reader.read()).value)).toContain("PB_CONNECT");
    const ended = (async () => {
      for (;;) if ((await reader.read()).done) return true;
    })();

    // A create whose body is only half sent when the signal arrives.
    const body = JSON.stringify({ text: "in flight" });
    const socket = await open(server.url);
    let answer = "";
    socket.on("data", (chunk) => (answer += chunk.toString()));
    const closed = new Promise((ok) => socket.on("close", ok));
    socket.write(
      "POST /api/collections/notes/records HTTP/1.1\r\nHost: x\r\n" +
        `Content-Type: application/json\r\nContent-Length: ${body.length}\r\n\r\n` +
        body.slice(0, 5),
    );
    await sleep(300); // the head is read, so the request counts as in flight
    const exited = new Promise<number | null>((ok) => server.process.on("exit", ok));
    server.process.kill("SIGTERM");

    expect(await ended).toBe(true);
    await sleep(100);
    expect(await refused(server.url)).toBe(true);
    socket.write(body.slice(5));
    await closed;
    expect(answer).toMatch(/^HTTP\/1\.1 200/);
    expect(answer).toContain('"text":"in flight"');
    expect(await exited).toBe(0);

    const db = join(server.dir, "data.db");
    const wal = db + "-wal";
    expect(!existsSync(wal) || statSync(wal).size === 0).toBe(true);
    expect(sqlite(db, "PRAGMA integrity_check;")).toBe("ok");
    expect(sqlite(db, "SELECT text FROM notes ORDER BY text;")).toBe("before\nin flight");
    rmSync(server.dir, { recursive: true, force: true });
  });
});
