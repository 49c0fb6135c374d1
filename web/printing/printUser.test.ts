import { describe, expect, it } from "vitest";
import { parseOperatorName, resolvePrintUserName, type PrintUserSource } from "./printUser";

describe("parseOperatorName", () => {
  it.each([
    [" Amina :order_edit:abc:def", "Amina"],
    ["Amina", "Amina"],
    [":move-table", ""],
    [null, ""],
  ])("%j gives %j", (text, name) => {
    expect(parseOperatorName(text)).toBe(name);
  });
});

describe("resolvePrintUserName", () => {
  const source: PrintUserSource = {
    users: () => [{ id: "u1", name: "Karim" }],
    currentUserName: () => "Signed In",
  };
  const broken: PrintUserSource = {
    users: () => {
      throw new Error("store not ready");
    },
    currentUserName: () => {
      throw new Error("store not ready");
    },
  };

  it.each<[string, Parameters<typeof resolvePrintUserName>[0], PrintUserSource, string]>([
    ["the given name first", { name: "  Lina ", userId: "u1" }, source, "Lina"],
    ["then the user id", { name: " ", userId: "u1", updatedBy: "X:y" }, source, "Karim"],
    ["then updatedBy", { userId: "nobody", updatedBy: "Sami:order_edit:c1" }, source, "Sami"],
    ["then the signed-in user", {}, source, "Signed In"],
    ["unless told not to", { useCurrentUser: false }, source, ""],
    ["store errors skip their step", { userId: "u1", updatedBy: "Sami:c1" }, broken, "Sami"],
    ["nothing at all", {}, broken, ""],
  ])("%s", (_name, input, src, expected) => {
    expect(resolvePrintUserName(input, src)).toBe(expected);
  });
});
