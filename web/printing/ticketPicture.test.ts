import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { inlineLogo, thresholdPixels, thresholdPng } from "./ticketPicture";

// Drawing and capture run in the browser suite; here the pixel rule and the logo cache.

describe("thresholdPixels", () => {
  it.each([
    [
      [194, 194, 194, 255],
      [0, 0, 0, 255],
    ],
    [
      [195, 195, 195, 255],
      [255, 255, 255, 255],
    ],
    [
      [255, 0, 0, 10],
      [0, 0, 0, 255],
    ],
    [
      [0, 255, 255, 255],
      [0, 0, 0, 255],
    ],
    [
      [255, 255, 255, 0],
      [255, 255, 255, 255],
    ],
  ])("%j becomes %j at 195", (pixel, expected) => {
    const data = new Uint8ClampedArray(pixel);
    thresholdPixels(data, 195);
    expect(Array.from(data)).toEqual(expected);
  });
});

describe("thresholdPng", () => {
  it("answers the picture unchanged when it cannot be decoded", async () => {
    expect(await thresholdPng("data:image/png;base64,AAAA")).toBe("data:image/png;base64,AAAA");
  });
});

class TextReader {
  result: string | null = null;
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  readAsDataURL(blob: Blob) {
    void blob.text().then((text) => {
      this.result = `data:text/plain,${text}`;
      this.onload?.();
    });
  }
}

describe("inlineLogo", () => {
  beforeEach(() => {
    vi.stubGlobal("FileReader", TextReader);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it("answers empty values and data URLs as they are, without fetching", async () => {
    const fetch = vi.fn();
    vi.stubGlobal("fetch", fetch);
    expect(await inlineLogo("data:image/png;base64,QQ==")).toBe("data:image/png;base64,QQ==");
    expect(await inlineLogo("")).toBe("");
    expect(fetch).not.toHaveBeenCalled();
  });

  it("converts a URL once for every ticket that asks", async () => {
    const fetch = vi.fn(async () => new Response("logo"));
    vi.stubGlobal("fetch", fetch);
    const url = "http://127.0.0.1:8090/api/files/settings/s1/logo.png";
    const [a, b] = await Promise.all([inlineLogo(url), inlineLogo(url)]);
    expect(await inlineLogo(url)).toBe("data:text/plain,logo");
    expect([a, b]).toEqual(["data:text/plain,logo", "data:text/plain,logo"]);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(fetch).toHaveBeenCalledWith(url, { mode: "cors" });
  });

  it("answers the URL when neither fetching nor drawing works, and tries again next time", async () => {
    const fetch = vi.fn(async () => {
      throw new TypeError("Failed to fetch");
    });
    vi.stubGlobal("fetch", fetch);
    const url = "http://example.invalid/logo.png";
    expect(await inlineLogo(url)).toBe(url);
    expect(await inlineLogo(url)).toBe(url);
    expect(fetch).toHaveBeenCalledTimes(2);
  });
});
