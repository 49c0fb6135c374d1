import { describe, expect, it } from "vitest";
import { getTranslator } from "../../i18n/translation";
import { cloudSyncOutcome } from "./cloudSyncOutcome";

const t = getTranslator("en");

describe("Sync to Cloud outcomes", () => {
  it.each([
    [[{ entity: "products", ok: true }], "synced", "The menu was published to Quenzo Cloud."],
    [
      [{ entity: "products", ok: false, status: 422, error: "bad price" }],
      "failed",
      "HTTP 422 bad price",
    ],
    [[{ entity: "products", ok: false, error: " timed out " }], "failed", "timed out"],
    [[{ entity: "products", ok: false }], "failed", "Failed to save product"],
    [[], "not-configured", "Enable Quenzo Cloud and save an API key first."],
  ])("%j → %s", (results, kind, description) => {
    expect(cloudSyncOutcome(results, t)).toMatchObject({ kind, description });
  });
});
