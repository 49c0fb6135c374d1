import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeFetch, listPage, type SentRequest } from "../shell/access/testing/fakeFetch";
import { useToastStore } from "../shell/providers/toast";
import { clearSyncRegistry, registerCataloguePush } from "../shell/sync/syncRegistry";
import { useBusinessStore } from "./useBusinessStore";

const store = () => useBusinessStore.getState();
const zone = (id: string, name: string) => ({
  id,
  name,
  fee: 0,
  collectionId: "pbc_delivery_zones",
  collectionName: "delivery_zones",
});
let schedulePush: ReturnType<typeof vi.fn<(entity: string) => void>>;

beforeEach(() => {
  useBusinessStore.setState({ zones: [], specialDays: [] });
  useToastStore.setState({ toasts: [] });
  vi.spyOn(console, "error").mockImplementation(() => {});
  schedulePush = vi.fn<(entity: string) => void>();
  registerCataloguePush({ pushCatalog: async () => {}, schedulePush });
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  clearSyncRegistry();
});

describe("business store", () => {
  it("refuses a malformed special-day date before sending anything", async () => {
    const fetch = installFakeFetch();
    await store().saveSpecialDay({ date: "2024-5-1", isClosed: true });
    expect(fetch.sent).toHaveLength(0);
    expect(useToastStore.getState().toasts[0]).toMatchObject({
      title: "Save Error",
      description: "Failed to save the special day.",
    });
    expect(schedulePush).not.toHaveBeenCalled();
  });

  it("puts back only the zone whose update failed, keeping a later edit of another", async () => {
    let release: () => void = () => {};
    const held = new Promise<void>((r) => (release = r));
    const json = (status: number, body: unknown) =>
      new Response(JSON.stringify(body), {
        status,
        headers: { "Content-Type": "application/json" },
      });
    // The first zone's answer waits until the second zone's edit is stored.
    vi.stubGlobal("fetch", async (url: string, init: RequestInit = {}) => {
      if (url.includes("/records/a")) {
        await held;
        return json(500, { message: "down" });
      }
      return json(200, { ...zone("b", "North"), ...JSON.parse(String(init.body)) });
    });
    useBusinessStore.setState({ zones: [zone("a", "Centre"), zone("b", "Port")] });
    const failing = store().updateZone("a", { name: "Center" });
    await store().updateZone("b", { name: "North" });
    release();
    await failing;
    expect(store().zones.map((z) => z.name)).toEqual(["Centre", "North"]);
    expect(schedulePush).toHaveBeenCalledTimes(1);
    expect(schedulePush).toHaveBeenCalledWith("business");
  });

  it("updates the stored day when another terminal created that date meanwhile", async () => {
    const fetch = installFakeFetch();
    let lookups = 0;
    fetch.answerWith((req: SentRequest) => {
      if (req.method === "GET") {
        lookups += 1;
        // First lookup: none yet; after the refused create, the other terminal's day.
        return {
          status: 200,
          body: listPage(lookups === 1 ? [] : [{ id: "d1", date: "2026-12-25", reason: "" }]),
        };
      }
      if (req.method === "POST")
        return { status: 400, body: { data: { date: { code: "validation_not_unique" } } } };
      return { status: 200, body: { id: "d1", ...(req.body as object) } };
    });
    await store().saveSpecialDay({ date: "2026-12-25", isClosed: true, reason: "Christmas" });
    const patch = fetch.sent.find((r) => r.method === "PATCH")!;
    expect(patch.path).toMatch(/\/d1$/);
    expect(store().specialDays).toMatchObject([{ id: "d1", reason: "Christmas" }]);
  });
});
