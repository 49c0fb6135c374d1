import { describe, expect, it } from "vitest";
import type { CloudConfig } from "../../shell/cloud/cloudBridge";
import { chipOf, failedLines, testOutcome } from "./cloudStatus";

const status = (over: Partial<CloudConfig>) =>
  ({ enabled: false, has_key: false, connected: false, ...over }) as CloudConfig;

describe("cloud link texts", () => {
  it("reads the chip from the status and the age of its last answer", () => {
    const now = Date.UTC(2026, 2, 5, 9, 10, 0);
    const answered = (secondsAgo: number) => now / 1000 - secondsAgo;
    const on = { enabled: true, has_key: true };
    const cases: [Partial<CloudConfig> | null, string][] = [
      [null, "disabled"],
      [{ has_key: true }, "disabled"],
      [on, "offline"],
      [{ ...on, connected: true, last_heartbeat: answered(30) }, "connected"],
      [{ ...on, connected: true, last_heartbeat: answered(180) }, "connected"],
      // The host still says connected, but nothing has answered for minutes.
      [{ ...on, connected: true, last_heartbeat: answered(181) }, "offline"],
      [{ ...on, connected: true, last_heartbeat: 0 }, "offline"],
      [{ ...on, connected: false, last_heartbeat: answered(5) }, "offline"],
      // Off is off, whatever the last answer was.
      [{ has_key: true, connected: true, last_heartbeat: answered(5) }, "disabled"],
    ];
    for (const [over, chip] of cases)
      expect([over, chipOf(over && status(over), now)]).toEqual([over, chip]);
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
