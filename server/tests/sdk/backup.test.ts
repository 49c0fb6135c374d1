// The backup prepare route: its archive of the data folder unpacks into a folder that the server
// serves again with the same records, files and sign-ins.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import PocketBase from "pocketbase";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { client, failure, newMember, signIn, startServer, type TestServer } from "./server";
import { TINY_PNG } from "./fixtures";

interface Prepared {
  backupFile: string;
  createdAt: string;
  pbVersion: string;
  counts: Record<string, number>;
  total: number;
}

let server: TestServer;
let admin: PocketBase;

const prepare = (pb: PocketBase) =>
  pb.send<Prepared>("/api/admin/backup/prepare", { method: "POST", body: {} });

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  await admin.collections.create({
    name: "backup_items",
    type: "base",
    fields: [
      { name: "title", type: "text" },
      { name: "photo", type: "file", maxSelect: 1, maxSize: 100000 },
    ],
  });
});

afterAll(async () => {
  await server.stop();
});

describe("backup prepare", () => {
  it("answers only callers holding the backup right, refusing others with a business error", async () => {
    const member = await newMember(server, admin, "till@quenzo.test");
    for (const pb of [client(server), member]) {
      const err = await failure(prepare(pb));
      expect(err.status).toBe(403);
      expect(err.response).toEqual({ error: "forbidden" });
    }
    // A member whose role holds the backup right.
    const owner = await newMember(server, admin, "owner@quenzo.test", { role: "admin" });
    expect((await prepare(owner)).backupFile).toMatch(/^pb_backup_/);
  });

  it("writes an archive that a fresh server serves with the same data", async () => {
    const member = await signIn(server, "till@quenzo.test");
    const items = admin.collection("backup_items");
    const plain = await items.create({ title: "Plain" });
    const withPhoto = await items.create({
      title: "With photo",
      photo: new Blob([TINY_PNG], { type: "image/png" }),
    });

    const answer = await prepare(admin);
    expect(answer.backupFile).toMatch(/^pb_backup_\d{14}_[a-z0-9]+\.zip$/);
    expect(answer.createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(Math.abs(Date.parse(answer.createdAt) - Date.now())).toBeLessThan(60_000);
    expect(answer.pbVersion).not.toBe("");
    expect(Object.keys(answer.counts).sort()).toEqual([
      "customers",
      "images",
      "inventory",
      "orders",
      "products",
      "settings",
    ]);
    expect(answer.counts.images).toBe(1);
    expect(answer.total).toBeGreaterThanOrEqual(4); // the two items and the members

    const archive = join(server.dir, "backups", answer.backupFile);
    const restored = mkdtempSync(join(tmpdir(), "qz-sdk-restored-"));
    execFileSync("unzip", ["-q", archive, "-d", restored]);
    const top = readdirSync(restored).sort();
    expect(top).toEqual([".quenzo_identity_key", ".token_secret", "data.db", "storage"]);
    expect(existsSync(join(restored, "backups"))).toBe(false);

    const again = await startServer({ dir: restored });
    try {
      const restoredAdmin = await again.admin();
      const list = await restoredAdmin.collection("backup_items").getFullList({ sort: "title" });
      expect(list.map((r) => [r.id, r.title])).toEqual([
        [plain.id, "Plain"],
        [withPhoto.id, "With photo"],
      ]);
      const photo = await fetch(restoredAdmin.files.getURL(list[1], list[1].photo));
      expect(Buffer.from(await photo.arrayBuffer())).toEqual(TINY_PNG);
      // The token secret came along: a member's sign-in from before the backup still holds.
      const carried = client(again);
      carried.authStore.save(member.authStore.token, member.authStore.record);
      const refreshed = await carried.collection("users").authRefresh();
      expect(refreshed.record.email).toBe("till@quenzo.test");
    } finally {
      await again.stop();
    }
  });
});
