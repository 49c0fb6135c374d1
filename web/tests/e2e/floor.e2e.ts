import { readdir, readFile } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { cssFaults } from "../../cssFloor";

const assetsDir = fileURLToPath(new URL("../../out/assets", import.meta.url));

describe("built style sheets", () => {
  it("use nothing above Chromium 102", async () => {
    const sheets = (await readdir(assetsDir)).filter((name) => name.endsWith(".css"));
    expect(sheets.length).toBeGreaterThan(0);
    const found: string[] = [];
    for (const sheet of sheets) {
      const css = await readFile(`${assetsDir}/${sheet}`, "utf8");
      for (const feature of cssFaults(css)) found.push(`${sheet}: ${feature}`);
    }
    expect(found).toEqual([]);
  });
});
