import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeFetch, listPage } from "../shell/access/testing/fakeFetch";
import { pb } from "../shell/pb";
import {
  encodeSettingsFields,
  NO_SETTINGS_RECORD_TO_UPDATE,
  settingsApi,
  SettingsNotSavedError,
} from "./settingsApi";

const unknown = (...fields: string[]) => ({
  status: 400,
  body: {
    status: 400,
    message: "Failed to update record.",
    data: Object.fromEntries(fields.map((f) => [f, { code: "validation_unknown_field" }])),
  },
});

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

function server(
  update: (body: Record<string, unknown>, n: number) => { status: number; body?: unknown },
  records = [{ id: "s1" }],
) {
  const fetch = installFakeFetch();
  let n = 0;
  fetch.answerWith((req) =>
    req.method === "GET"
      ? { status: 200, body: listPage(records) }
      : update(req.body as Record<string, unknown>, n++),
  );
  return fetch.sent;
}

describe("settingsApi.update", () => {
  it("writes the rest again without the fields the server named unknown, and says so", async () => {
    const sent = server((body, n) =>
      n === 0 ? unknown("kioskOrdersNum") : { status: 200, body: { id: "s1", ...body } },
    );
    const err = await settingsApi
      .update({ kioskOrdersNum: 3, posViewMode: "list" })
      .catch((e) => e);
    expect(err).toBeInstanceOf(SettingsNotSavedError);
    expect(err.droppedFields).toEqual(["kioskOrdersNum"]);
    expect(err.record).toMatchObject({ posViewMode: "list" });
    expect(sent.filter((r) => r.method === "PATCH").map((r) => r.body)).toEqual([
      { kioskOrdersNum: 3, posViewMode: "list" },
      { posViewMode: "list" },
    ]);
  });

  it("sends nothing more when every field is unknown", async () => {
    const sent = server(() => unknown("erpEnabled"));
    const err = await settingsApi.update({ erpEnabled: true }).catch((e) => e);
    expect(err).toBeInstanceOf(SettingsNotSavedError);
    expect(sent.filter((r) => r.method === "PATCH")).toHaveLength(1);
  });

  it("passes on a 400 that names no unknown field, and the first error when the retry fails", async () => {
    server(() => ({ status: 400, body: { status: 400, message: "Bad value.", data: {} } }));
    await expect(settingsApi.update({ tableTimeLimit: -1 })).rejects.toMatchObject({ status: 400 });
    server((_, n) => (n === 0 ? unknown("a") : { status: 500, body: { message: "later" } }));
    await expect(settingsApi.update({ a: 1, b: 2 })).rejects.toMatchObject({
      status: 400,
      message: "Failed to update record.",
    });
  });

  it("fails plainly without a record", async () => {
    server(() => ({ status: 200 }), []);
    await expect(settingsApi.update({ a: 1 })).rejects.toThrow(NO_SETTINGS_RECORD_TO_UPDATE);
  });
});

describe("encodeSettingsFields", () => {
  it("keeps plain fields as JSON, null included", () => {
    expect(encodeSettingsFields({ a: null, b: { c: 1 } })).toEqual({ a: null, b: { c: 1 } });
  });

  it("sends a logo with the profile as one form, objects as JSON text, nulls left out", () => {
    const logo = new File(["x"], "logo.png", { type: "image/png" });
    const form = encodeSettingsFields({
      restaurantLogoUrl: logo,
      businessProfile: { city: "Oran" },
      gone: null,
    });
    expect(form).toBeInstanceOf(FormData);
    const f = form as FormData;
    expect((f.get("restaurantLogoUrl") as File).name).toBe("logo.png");
    expect(f.get("businessProfile")).toBe('{"city":"Oran"}');
    expect(f.has("gone")).toBe(false);
  });
});

describe("settingsApi.getLogoUrl", () => {
  it.each([
    [{ id: "s1", restaurantLogoUrl: "https://cdn.test/logo.png" }, "https://cdn.test/logo.png"],
    [
      { id: "s1", restaurantLogoUrl: "logo_abc.png" },
      `${pb.baseURL}/api/files/settings/s1/logo_abc.png`,
    ],
    [{ id: "s1", restaurantLogoUrl: "" }, ""],
    [{ id: "s1" }, ""],
  ])("%j gives %s", (record, url) => {
    expect(settingsApi.getLogoUrl(record)).toBe(url);
  });
});
