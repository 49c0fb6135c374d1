import { afterAll, beforeAll, describe } from "vitest";

/** A zone east and a zone west of UTC, so that a local-day rule cannot pass by accident. */
export const TEST_ZONES = ["Europe/Paris", "America/New_York"] as const;

/**
 * Runs the suite once in each zone. Node reads TZ afresh when it changes, so dates made inside
 * the tests (not while the suite is collected) are local to that zone.
 */
export function describeInZones(title: string, body: (zone: string) => void): void {
  describe.each(TEST_ZONES)(`${title} in %s`, (zone) => {
    const previous = process.env.TZ;
    beforeAll(() => {
      process.env.TZ = zone;
    });
    afterAll(() => {
      if (previous === undefined) delete process.env.TZ;
      else process.env.TZ = previous;
    });
    body(zone);
  });
}
