import { describe, expect, it } from "vitest";
import { hostText, readHostText } from "./hostText";
import { getTranslator } from "../i18n/translation";

describe("host texts", () => {
  it.each([
    [
      "backup_busy: Another backup is running.",
      { code: "backup_busy", english: "Another backup is running." },
    ],
    [
      "restore_failed: Could not open: a: b",
      { code: "restore_failed", english: "Could not open: a: b" },
    ],
    [
      "Command plugin:sql|close not allowed by ACL",
      { english: "Command plugin:sql|close not allowed by ACL" },
    ],
    [
      "request cancelled: the application is closing",
      { english: "request cancelled: the application is closing" },
    ],
  ])("reads %j", (text, read) => {
    expect(readHostText(text)).toEqual(read);
  });

  it("shows a coded text in the reader's language, its English where no dictionary has the code", () => {
    const busy =
      "backup_busy: Another backup or restore is running. Try again when it has finished.";
    expect(hostText(busy, getTranslator("fr"))).toBe(getTranslator("fr")("host.backup_busy"));
    expect(hostText(busy, getTranslator("fr"))).not.toMatch(/Another/);
    expect(hostText("no_such_code: The English.", getTranslator("ar"))).toBe("The English.");
    expect(hostText(new Error("Plain words"), getTranslator("cn"))).toBe("Plain words");
  });
});
