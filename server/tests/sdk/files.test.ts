import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import PocketBase from "pocketbase";
import { failure, client, startServer, type TestServer } from "./server";
import { OPEN_RULES, TINY_PNG } from "./fixtures";

let server: TestServer;
let admin: PocketBase;

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  await admin.collections.create({
    name: "docs",
    type: "base",
    ...OPEN_RULES,
    fields: [
      { name: "title", type: "text" },
      { name: "count", type: "number" },
      {
        name: "logo",
        type: "file",
        maxSelect: 1,
        maxSize: 100000,
        mimeTypes: ["image/png"],
        thumbs: ["1x1"],
      },
      { name: "attachments", type: "file", maxSelect: 5, maxSize: 1000 },
    ],
  });
});

afterAll(async () => {
  await server.stop();
});

describe("files", () => {
  it("stores uploads with multipart text parts typed by field, and serves them", async () => {
    const pb = client(server);
    const rec = await pb.collection("docs").create({
      title: "With logo",
      count: 3,
      logo: new File([TINY_PNG], "Logo Image.png", { type: "image/png" }),
    });
    expect(rec.count).toBe(3);
    expect(rec.logo).toMatch(/^logo_image_[a-z0-9]{10}\.png$/);
    const res = await fetch(pb.files.getURL(rec, rec.logo));
    expect(res.status).toBe(200);
    expect(res.headers.get("access-control-allow-origin")).toBeTruthy();
    expect(res.headers.get("x-content-type-options")).toBe("nosniff");
    expect(Buffer.from(await res.arrayBuffer()).equals(TINY_PNG)).toBe(true);

    const thumb = await fetch(pb.files.getURL(rec, rec.logo, { thumb: "1x1" }));
    expect(thumb.headers.get("content-type")).toBe("image/png");
    const thumbBytes = Buffer.from(await thumb.arrayBuffer());
    expect(thumbBytes.readUInt32BE(16)).toBe(1); // PNG width
    expect(thumbBytes.readUInt32BE(20)).toBe(1); // PNG height
    const again = await fetch(pb.files.getURL(rec, rec.logo, { thumb: "1x1" }));
    expect(Buffer.from(await again.arrayBuffer()).equals(thumbBytes)).toBe(true);

    const download = await fetch(pb.files.getURL(rec, rec.logo, { download: true }));
    expect(download.headers.get("content-disposition")).toContain("attachment");
  });

  it("never serves a name the record does not hold", async () => {
    const pb = client(server);
    const rec = await pb.collection("docs").create({ title: "t" });
    for (const name of ["..%2F..%2Fdata.db", "..%2F..%2F..%2Fdata.db", "data.db"]) {
      const res = await fetch(`${server.url}/api/files/docs/${rec.id}/${name}`);
      expect(res.status).toBe(404);
    }
  });

  it("refuses types outside the list and files over the size", async () => {
    const pb = client(server);
    const wrongType = await failure(
      pb.collection("docs").create({ logo: new File(["text"], "a.txt", { type: "text/plain" }) }),
    );
    expect(wrongType.status).toBe(400);
    expect(wrongType.response.data.logo).toBeTruthy();
    const tooBig = await failure(
      pb.collection("docs").create({ attachments: [new File([Buffer.alloc(2000)], "big.bin")] }),
    );
    expect(tooBig.status).toBe(400);
    expect(tooBig.response.data.attachments).toBeTruthy();
  });

  it("appends and removes files of a multi-file field, and deletes them with the record", async () => {
    const pb = client(server);
    const rec = await pb.collection("docs").create({ attachments: [new File(["one"], "one.txt")] });
    const two = await pb
      .collection("docs")
      .update(rec.id, { "attachments+": new File(["two"], "two.txt") });
    expect(two.attachments).toHaveLength(2);
    const first = two.attachments[0];
    const less = await pb.collection("docs").update(rec.id, { "attachments-": [first] });
    expect(less.attachments).toEqual([two.attachments[1]]);
    expect((await fetch(pb.files.getURL(two, first))).status).toBe(404);

    // A thumb of a non-image answers the original.
    const original = await fetch(pb.files.getURL(less, less.attachments[0], { thumb: "100x100" }));
    expect(await original.text()).toBe("two");

    const kept = pb.files.getURL(less, less.attachments[0]);
    expect((await fetch(kept)).status).toBe(200);
    await pb.collection("docs").delete(rec.id);
    expect((await fetch(kept)).status).toBe(404);
  });

  it("keeps on disk only the files the stored record holds", async () => {
    const pb = client(server);
    const stored = (rec: { collectionId: string; id: string }) => {
      const folder = join(server.dir, "storage", rec.collectionId, rec.id);
      return existsSync(folder) ? readdirSync(folder).filter((n) => !n.startsWith("thumbs_")) : [];
    };
    // A single-file field given two uploads keeps the last one.
    const rec = await pb.collection("docs").create({
      logo: [
        new File([TINY_PNG], "first.png", { type: "image/png" }),
        new File([TINY_PNG], "second.png", { type: "image/png" }),
      ],
    });
    expect(rec.logo).toMatch(/^second_/);
    expect(stored(rec)).toEqual([rec.logo]);
    const replaced = await pb
      .collection("docs")
      .update(rec.id, { logo: new File([TINY_PNG], "third.png", { type: "image/png" }) });
    expect(stored(replaced)).toEqual([replaced.logo]);
  });

  it("accepts the SDK's JSON payload part beside files", async () => {
    const pb = client(server);
    const form = new FormData();
    form.append("@jsonPayload", JSON.stringify({ title: "payload", count: 7 }));
    form.append("attachments", new File(["x"], "x.txt"));
    const rec = await pb.collection("docs").create(form);
    expect(rec).toMatchObject({ title: "payload", count: 7 });
    expect(rec.attachments).toHaveLength(1);
  });
});
