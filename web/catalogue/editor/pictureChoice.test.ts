import { describe, expect, it, vi } from "vitest";
import { getTranslator } from "../../i18n/translation";
import { pictureFromAddress, pictureFromFile, type PictureDeps } from "./pictureChoice";

const t = getTranslator("en");
// A JPEG data URI whose payload decodes to exactly `kb` kilobytes.
const dataUriOf = (kb: number) => "data:image/jpeg;base64," + "A".repeat((kb * 1024 * 4) / 3);

function deps(result: string, confirmed = true) {
  const d: PictureDeps = {
    alert: vi.fn(),
    confirm: vi.fn(() => confirmed),
    compress: vi.fn(async () => result),
    fetch: vi.fn(),
  };
  return d;
}
const photo = (size = 1000, type = "image/png") =>
  Object.defineProperty(new File(["x"], "a.png", { type }), "size", { value: size });

describe("choosing a picture", () => {
  it("asks above 500 KB and not at 500 KB; declining keeps nothing", async () => {
    const at500 = deps(dataUriOf(500));
    expect(await pictureFromFile(photo(), t, at500)).toBe(dataUriOf(500));
    expect(at500.confirm).not.toHaveBeenCalled();

    const at501 = deps(dataUriOf(501), false);
    expect(await pictureFromFile(photo(), t, at501)).toBeNull();
    expect(at501.confirm).toHaveBeenCalledWith(
      "Image is 501KB. Large images may slow down the system. Continue?",
    );
  });

  it("compresses to 800×600 at quality 0.8, refuses what the toolkit refuses", async () => {
    const d = deps("data:image/jpeg;base64,AAAA");
    await pictureFromFile(photo(), t, d);
    expect(d.compress).toHaveBeenCalledWith(expect.any(File), 800, 600, 0.8);

    const big = deps("x");
    expect(await pictureFromFile(photo(5 * 1_048_576 + 1), t, big)).toBeNull();
    expect(big.alert).toHaveBeenCalledWith("Image size must be less than 5MB");
    expect(big.compress).not.toHaveBeenCalled();
  });

  it("a typed address is fetched and compressed; a refused fetch says so and keeps nothing", async () => {
    const d = deps("data:image/jpeg;base64,AAAA");
    d.fetch = vi.fn(async () => new Response(new Blob(["x"], { type: "image/png" })));
    expect(await pictureFromAddress("https://x.test/a.png", t, d)).toBe(
      "data:image/jpeg;base64,AAAA",
    );

    const refused = deps("x");
    refused.fetch = vi.fn(async () => {
      throw new TypeError("Failed to fetch");
    });
    expect(await pictureFromAddress("https://x.test/a.png", t, refused)).toBeNull();
    expect(refused.alert).toHaveBeenCalledWith("Failed to process image. Please try again.");
  });
});
