import { describe, expect, it } from "vitest";
import type { CloudConfig } from "../../shell/cloud/cloudBridge";
import { chipOf, failedLines, testOutcome } from "./cloudStatus";

const status = (over: Partial<CloudConfig>) =>
  ({ enabled: false, has_key: false, connected: false, ...over }) as CloudConfig;

describe("cloud link texts", () => {
  it("reads the chip from the status", () => {
    expect(chipOf(null)).toBe("disabled");
    expect(chipOf(status({ has_key: true }))).toBe("disabled");
    expect(chipOf(status({ enabled: true, has_key: true }))).toBe("offline");
    expect(chipOf(status({ connected: true }))).toBe("connected");
  });

  it("treats 403 like 401 and lists failed parts", () => {
    expect([200, 401, 403, 500].map(testOutcome)).toEqual([
      "ok",
      "unauthorized",
      "unauthorized",
      "failed",
    ]);
    expect(
      failedLines([
        { entity: "products", ok: false, status: 500, error: "boom" },
        { entity: "categories", ok: true },
        { entity: "images", ok: false, error: "offline" },
      ]),
    ).toBe("products: HTTP 500 boom\nimages: offline");
  });
});
