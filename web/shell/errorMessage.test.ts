import { describe, expect, it } from "vitest";
import { messageOf } from "./errorMessage";

describe("messageOf", () => {
  const response = Object.assign(new Error("Failed to create record."), { status: 400 });
  it.each<[string, unknown, string | undefined, string]>([
    ["a data-server failure", response, undefined, "Failed to create record."],
    ["a text the host threw", "The backup is corrupted.", undefined, "The backup is corrupted."],
    ["an empty text", "", undefined, ""],
    ["an error without words", new Error(""), undefined, "Error"],
    ["anything else", 42, undefined, "42"],
    ["a message beats the fallback", response, "Sync failed", "Failed to create record."],
    ["an error without words takes the fallback", new Error(""), "Sync failed", "Sync failed"],
    ["a thrown text takes the fallback", "offline", "Login failed", "Login failed"],
    ["nothing at all takes the fallback", undefined, "Delete failed", "Delete failed"],
  ])("%s", (_, error, fallback, text) => {
    expect(messageOf(error, fallback)).toBe(text);
  });
});
