import { afterEach, describe, expect, it } from "vitest";
import { testConnection, waitForHealth } from "./serverHealth";
import { startHealthServer } from "./testing/healthServer";

let server: Awaited<ReturnType<typeof startHealthServer>> | undefined;
afterEach(async () => {
  await server?.close();
  server = undefined;
});

// A limit far past the few requests these cases need, so a loaded machine does not end them early.
const quick = { intervalMs: 5, timeoutMs: 10_000 };

describe("waitForHealth", () => {
  it.each([
    { answers: [200], healthy: true, requests: 2 },
    { answers: [503, 200], healthy: true, requests: 3 },
    { answers: [200, 503, 200, 200], healthy: true, requests: 4 },
  ])(
    "answers $healthy after two healthy answers in a row: $answers",
    async ({ answers, healthy, requests }) => {
      server = await startHealthServer(answers);
      expect(await waitForHealth(server.url, quick)).toBe(healthy);
      expect(server.served()).toBe(requests);
    },
  );

  it("gives up when the healthy answers never come twice in a row", async () => {
    server = await startHealthServer([200, 500]);
    expect(await waitForHealth(server.url, { intervalMs: 5, timeoutMs: 200 })).toBe(false);
  });

  it("gives up when nothing listens", async () => {
    server = await startHealthServer([200]);
    const url = server.url;
    await server.close();
    server = undefined;
    expect(await waitForHealth(url, { intervalMs: 5, timeoutMs: 100 })).toBe(false);
  });

  it("waits 500 ms between requests and stops after 15 s by default", async () => {
    let clock = 0;
    const sleeps: number[] = [];
    server = await startHealthServer([503]);
    const result = await waitForHealth(server.url, {
      now: () => clock,
      sleep: async (ms) => {
        sleeps.push(ms);
        clock += ms;
      },
    });
    expect(result).toBe(false);
    expect(sleeps).toHaveLength(30);
    expect(new Set(sleeps)).toEqual(new Set([500]));
  });
});

describe("testConnection", () => {
  it.each([
    { answers: [200] as const, reachable: true },
    { answers: [502] as const, reachable: false },
    { answers: ["hang"] as const, reachable: false },
  ])("answers $reachable for $answers", async ({ answers, reachable }) => {
    server = await startHealthServer([...answers]);
    expect(await testConnection(server.url, 200)).toBe(reachable);
  });
});
