// Set up before every page suite: a test fails with the faults its pages suffered (a crash and
// Chromium's reason for it, a print that reached the browser's dialog), even where the test's own
// steps went on or failed with a bare "Page crashed".
import { afterAll, afterEach } from "vitest";
import { takePageFaults } from "./pageGuard";

function failOnFaults(when: string) {
  const faults = takePageFaults();
  if (faults.length > 0) throw new Error(`${when}: ${faults.join("; ")}`);
}

afterEach(() => failOnFaults("the test's pages"));
afterAll(() => failOnFaults("the suite's pages"));
