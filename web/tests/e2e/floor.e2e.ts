import { readdir, readFile } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { cssAboveChromium102 } from "./browserFloor";

const assetsDir = fileURLToPath(new URL("../../out/assets", import.meta.url));

describe("built style sheets", () => {
  it("use nothing above Chromium 102", async () => {
    const sheets = (await readdir(assetsDir)).filter((name) => name.endsWith(".css"));
    const found: string[] = [];
    for (const sheet of sheets) {
      const css = await readFile(`${assetsDir}/${sheet}`, "utf8");
      for (const { feature, pattern } of cssAboveChromium102) {
        if (pattern.test(css)) found.push(`${sheet}: ${feature}`);
      }
    }
    expect(found).toEqual([]);
  });
});
