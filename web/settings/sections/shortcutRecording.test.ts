import { describe, expect, it } from "vitest";
import { bindingFromPress, bindingLabel } from "./shortcutRecording";

const press = (
  key: string,
  mods: Partial<Record<"ctrl" | "alt" | "shift" | "meta", boolean>> = {},
) => ({
  key,
  ctrlKey: Boolean(mods.ctrl),
  altKey: Boolean(mods.alt),
  shiftKey: Boolean(mods.shift),
  metaKey: Boolean(mods.meta),
});
const words = { ctrl: "Ctrl", alt: "Alt", shift: "Shift", space: "Space" };

describe("shortcut recording", () => {
  it("ignores a modifier alone, then records the key with what is held", () => {
    expect(bindingFromPress(press("Control", { ctrl: true }))).toBeNull();
    const ctrlP = bindingFromPress(press("p", { ctrl: true }))!;
    expect(ctrlP).toEqual({ key: "p", ctrl: true, alt: false, shift: false });
    expect(bindingLabel(ctrlP, words)).toBe("Ctrl + P");
    expect(bindingFromPress(press("Shift", { shift: true }))).toBeNull();
    expect(bindingFromPress(press("F5", { shift: true }))).toEqual({
      key: "F5",
      ctrl: false,
      alt: false,
      shift: true,
    });
  });

  it.each([
    [{ key: "p", meta: true }, "Ctrl + P"],
    [{ key: " ", alt: true, shift: true }, "Alt + Shift + Space"],
    [{ key: "Escape" }, "ESCAPE"],
  ])("%j reads %s", ({ key, ...mods }, label) => {
    expect(bindingLabel(bindingFromPress(press(key, mods))!, words)).toBe(label);
  });
});
