import { describe, expect, it, vi } from "vitest";
import { loadImage, readAsDataUrl } from "../shell/imageData";
import {
  compressImageToBase64,
  getBase64Size,
  pictureValue,
  PLACEHOLDER_IMAGE,
  resolveDisplayImage,
  scaledSize,
  validateImageFile,
} from "./picture";

vi.mock("../shell/imageData", () => ({ readAsDataUrl: vi.fn(), loadImage: vi.fn() }));

describe("the picture rule", () => {
  it("removes on an empty text and leaves addresses alone", () => {
    expect(pictureValue("", "image.jpg")).toBe("");
    for (const kept of [
      "http://127.0.0.1:8090/api/files/p/1/a.jpg",
      PLACEHOLDER_IMAGE,
      null,
      undefined,
    ])
      expect(pictureValue(kept, "image.jpg")).toBeUndefined();
  });

  it("uploads a data URI under the given name with its own media type", async () => {
    const file = pictureValue("data:image/png;base64,aGVsbG8=", "image.jpg") as File;
    expect([file.name, file.type, await file.text()]).toEqual(["image.jpg", "image/png", "hello"]);
    const plain = pictureValue("data:;base64,aGk=", "supplement.jpg") as File;
    expect(plain.type).toBe("image/jpeg");
  });
});

describe("image toolkit", () => {
  const file = (size: number, type: string) => ({ size, type }) as File;

  it.each([
    [file(5_242_880, "image/png"), null],
    [file(5_242_881, "image/png"), "Image size must be less than 5MB"],
    [file(10, "image/gif"), "Please upload a valid image file (JPEG, PNG, or WebP)"],
  ])("validateImageFile(%j) answers %j", (f, message) => {
    expect(validateImageFile(f)).toBe(message);
  });

  it.each([
    [1600, 1200, 800, 600],
    [600, 1200, 300, 600],
    [400, 300, 400, 300],
  ])("scales %dx%d to %dx%d", (w, h, ew, eh) => {
    expect(scaledSize(w, h, 800, 600)).toEqual({ width: ew, height: eh });
  });

  it("measures a data URI's decoded size in kilobytes", () => {
    expect(getBase64Size("data:image/jpeg;base64," + "A".repeat(699_999) + "=")).toBe(513);
  });

  it("shows a variant's picture, else the first non-empty one, else the placeholder", () => {
    expect(resolveDisplayImage({ images: ["", "b.jpg"] })).toBe("b.jpg");
    expect(resolveDisplayImage({ images: ["b.jpg"] }, { image: "v.jpg" })).toBe("v.jpg");
    expect(resolveDisplayImage({})).toBe(PLACEHOLDER_IMAGE);
  });
});

describe("compressing a picture that cannot be used", () => {
  it.each([
    ["the file cannot be read", false, "Failed to read file"],
    ["the file is no picture", true, "Failed to load image"],
  ])("when %s it says so", async (_case, readable, message) => {
    vi.mocked(readAsDataUrl).mockImplementation(async () => {
      if (!readable) throw new DOMException("NotReadableError");
      return "data:image/png;base64,AAAA";
    });
    vi.mocked(loadImage).mockRejectedValue(new Error("image failed to load"));
    await expect(compressImageToBase64(new File(["x"], "a.png"))).rejects.toThrow(message);
  });
});
