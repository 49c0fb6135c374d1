import { describe, expect, it } from "vitest";
import { kitchenBadgeOf, liveCollaborators, servedImage, updatedByName } from "./cartPanel";

describe("cart line kitchen badge", () => {
  it.each([
    [
      { quantity: 3, kitchenStatus: "pending", sentQuantity: 1 },
      { kind: "partial", sent: 1, pending: 2 },
    ],
    [{ quantity: 3, kitchenStatus: "pending", sentQuantity: 3 }, { kind: "sent" }],
    [{ quantity: 2, kitchenStatus: "sent" }, { kind: "sent" }],
    [{ quantity: 2, kitchenStatus: "pending" }, { kind: "pending" }],
  ] as const)("%j", (line, badge) => {
    expect(kitchenBadgeOf(line)).toEqual(badge);
  });
});

describe("cart line picture", () => {
  it.each([
    [
      "http://10.0.0.5:8090/api/files/p/1/a.png",
      "http://192.168.1.20:8090",
      "http://192.168.1.20:8090/api/files/p/1/a.png",
    ],
    ["http://127.0.0.1:8090/a.png", "http://127.0.0.1:8090", "http://127.0.0.1:8090/a.png"],
    ["/placeholder.svg", "http://127.0.0.1:8090", "/placeholder.svg"],
    [undefined, "http://127.0.0.1:8090", "/placeholder.svg"],
  ])("%s through %s", (url, base, served) => {
    expect(servedImage(url, base)).toBe(served);
  });
});

describe("order strip", () => {
  it("shows collaborators seen within 120 s", () => {
    const now = 1_000_000;
    const seen = liveCollaborators(
      {
        a: { name: "Sara", lastSeen: now - 120_000 },
        b: { name: "Omar", lastSeen: now - 121_000 },
      },
      now,
    );
    expect(seen).toEqual([{ id: "a", name: "Sara" }]);
  });

  it("names the person before the terminal in updatedBy", () => {
    expect(updatedByName("Sara:client-1")).toBe("Sara");
    expect(updatedByName(undefined)).toBe("");
  });
});
