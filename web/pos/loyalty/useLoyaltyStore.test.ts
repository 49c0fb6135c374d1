import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loyaltySettingsApi, type LoyaltySettings } from "./loyaltySettingsApi";
import { useLoyaltyStore } from "./useLoyaltyStore";

const record = (earnRate: number) => ({ id: "loyalty", earnRate }) as LoyaltySettings;

/** An answer the test lands when it chooses. */
function answer() {
  let land!: (settings: LoyaltySettings) => void;
  const promise = new Promise<LoyaltySettings>((resolve) => (land = resolve));
  return { promise, land };
}

type Request = "reload" | "save";

describe("the loyalty record shown while reloads and saves overlap", () => {
  beforeEach(() => {
    useLoyaltyStore.setState({ settings: record(1), error: null });
    // Page storage is not there under node; the persisting middleware warns of it.
    vi.spyOn(console, "warn").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  // Two requests, begun in this order, answer in the order given; each answers with the earn
  // rate of its place in the begin order, so the later-begun request holds the newer record.
  it.each<[string, [Request, Request], "first" | "second"]>([
    ["a reload begun before a save answers after it", ["reload", "save"], "second"],
    ["a save answers after a reload begun later", ["save", "reload"], "second"],
    ["two reloads answer out of order", ["reload", "reload"], "second"],
    ["a save answers after a reload begun before it", ["reload", "save"], "first"],
  ])("%s: the later-begun request's record stays", async (_, begun, landsFirst) => {
    const answers = [answer(), answer()];
    const reads = answers.filter((_, n) => begun[n] === "reload").map((a) => a.promise);
    const writes = answers.filter((_, n) => begun[n] === "save").map((a) => a.promise);
    vi.spyOn(loyaltySettingsApi, "get").mockImplementation(() => reads.shift()!);
    vi.spyOn(loyaltySettingsApi, "update").mockImplementation(() => writes.shift()!);
    const store = useLoyaltyStore.getState();
    const requests = begun.map((kind) =>
      kind === "reload" ? store.loadSettings() : store.updateSettings({ earnRate: 3 }),
    );
    const [one, other] = landsFirst === "first" ? [0, 1] : [1, 0];
    answers[one].land(record(2 + one));
    await requests[one];
    // The first answer to land is shown at once, whichever it is.
    expect(useLoyaltyStore.getState().settings?.earnRate).toBe(2 + one);
    answers[other].land(record(2 + other));
    await Promise.all(requests);
    expect(useLoyaltyStore.getState().settings?.earnRate).toBe(3);
  });

  it("a save still answers its stored record to the caller when a newer one is shown", async () => {
    const save = answer();
    const reload = answer();
    vi.spyOn(loyaltySettingsApi, "update").mockReturnValue(save.promise);
    vi.spyOn(loyaltySettingsApi, "get").mockReturnValue(reload.promise);
    const saved = useLoyaltyStore.getState().updateSettings({ earnRate: 2 });
    const reloaded = useLoyaltyStore.getState().loadSettings();
    reload.land(record(4));
    await reloaded;
    save.land(record(2));
    await expect(saved).resolves.toMatchObject({ earnRate: 2 });
    expect(useLoyaltyStore.getState()).toMatchObject({
      settings: { earnRate: 4 },
      isLoading: false,
    });
  });
});
