import { describe, expect, it } from "vitest";
import { useUserStore } from "../shell/access/userStore";
import { testMember } from "../shell/access/testing/member";
import {
  currentPrintUserName,
  parseOperatorName,
  printUserNameOf,
  resolvePrintUserName,
  type PrintUserSource,
} from "./printUser";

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

describe("the operator name rule", () => {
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

  it.each<[string, Parameters<typeof printUserNameOf>[0], PrintUserSource, string]>([
    ["the given name first", { name: "  Lina ", userId: "u1" }, source, "Lina"],
    ["then the user id", { name: " ", userId: "u1", updatedBy: "X:y" }, source, "Karim"],
    ["then updatedBy", { userId: "nobody", updatedBy: "Sami:order_edit:c1" }, source, "Sami"],
    ["then the signed-in user", {}, source, "Signed In"],
    ["unless told not to", { useCurrentUser: false }, source, ""],
    ["store errors skip their step", { userId: "u1", updatedBy: "Sami:c1" }, broken, "Sami"],
    ["nothing at all", {}, broken, ""],
  ])("%s", (_name, input, src, expected) => {
    expect(printUserNameOf(input, src)).toBe(expected);
  });
});

describe("the operator name from the user store", () => {
  it("finds a record's user and falls back to the signed-in user", () => {
    useUserStore.setState({
      users: [{ id: "u7", name: "Karim" }] as never,
      currentUser: testMember({ name: " Amina " }),
    });
    expect(resolvePrintUserName({ userId: "u7" })).toBe("Karim");
    expect(resolvePrintUserName({ userId: "gone" })).toBe("Amina");
    expect(resolvePrintUserName({ useCurrentUser: false })).toBe("");
    expect(currentPrintUserName()).toBe("Amina");
    useUserStore.setState({ users: undefined as never, currentUser: null });
    expect([resolvePrintUserName({ userId: "u7" }), currentPrintUserName()]).toEqual(["", ""]);
  });
});
