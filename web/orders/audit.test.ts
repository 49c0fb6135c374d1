import { describe, expect, it } from "vitest";
import { formatDateIn } from "../format/formatters";
import { classifyItemChange, diffOrderItems, parseItemList } from "./auditItems";
import {
  ENUM_FIELD_LABELLERS,
  makeAt,
  resolveAuditReference,
  safeFormat,
  AUDIT_DATE_PARTS,
  auditDate,
  shortRefId,
  terminalLabel,
  toValidDate,
} from "./auditLabels";

// A lookup that knows one key, as a dictionary would.
const t = (key: string, fallback?: string) =>
  key === "status.completed" ? "Terminée" : (fallback ?? key);
const at = makeAt(t);
const ctx = {
  at,
  lookups: { users: new Map([["u1", "Ana"]]) },
  currentTerminalId: "abcdef123456",
};

describe("audit references", () => {
  it.each([
    ["user", "abcdefghijklmno", {}, "Deleted user (abcdef…)", "unknown"],
    ["user", "abcdefghijklmno", { storedName: "Karim" }, "Karim", "denormalized"],
    ["user", "u1", { storedName: "Karim" }, "Karim", "denormalized"],
    ["user", "u1", { storedName: "Karim", preferStored: false }, "Ana", "store"],
    ["gadget", "x12", {}, "Deleted record (x12)", "unknown"],
    ["user", "  ", {}, "—", "empty"],
  ])("%s %s %j reads %s", (type, id, options, label, source) => {
    expect(resolveAuditReference(type, id, ctx, options)).toMatchObject({ label, source });
  });

  it("shortens long ids only", () => {
    expect([shortRefId("123456789"), shortRefId("12345678")]).toEqual(["123456…", "12345678"]);
  });

  it("falls back to English with its placeholders", () => {
    expect(at("audit.item.qty", "×{{n}}", { n: 2 })).toBe("×2");
    expect(at("audit.item.qty", "×{{ n }}")).toBe("×{{ n }}");
    expect(at("status.completed", "Completed")).toBe("Terminée");
  });

  it("labels the terminal", () => {
    expect(terminalLabel("", ctx)).toBe("Unknown device");
    expect(terminalLabel("abcdef123456", ctx)).toBe("This device");
    expect(terminalLabel("0f3a9c41-aaaa-bbbb-cccc-000000000000", ctx)).toBe("Device 0f3a9c");
  });
});

describe("value labels", () => {
  it.each([
    ["status", "teleported", "teleported"],
    ["status", "COMPLETED", "Terminée"],
    ["status", "in_preparation", "In preparation"],
    ["order_type", "dine-in", "Dine In"],
    ["payment_method", "", "—"],
    ["payment_method", "ewallet", "App"],
    ["payment_status", "partial", "Partially paid"],
  ] as const)("%s %s reads %s", (field, value, text) => {
    expect(ENUM_FIELD_LABELLERS[field](value, ctx)).toBe(text);
  });

  it("reads the server's dates and refuses the rest", () => {
    expect(safeFormat("2026-03-05 12:30:00.000Z", "yyyy-MM-dd", "en")).toMatch(/^2026-03-0[56]$/);
    expect(safeFormat("", "PPp", "en")).toBe("—");
    expect(safeFormat("not a date", "PPp", "fr")).toBe("—");
    // Month names in the reader's language; the hour and minute read the same everywhere.
    const at = "2026-03-15 12:30:00.000";
    expect(safeFormat(at, "MMM d, HH:mm", "en")).toBe("Mar 15, 12:30");
    expect(safeFormat(at, "MMM d, HH:mm", "fr")).toBe("mars 15, 12:30");
    expect(safeFormat(at, "MMM d, HH:mm", "es")).toBe("mar 15, 12:30");
    expect(safeFormat(at, "MMM d", "ar")).not.toMatch(/Mar/);
    expect(Math.abs(toValidDate(undefined).getTime() - Date.now())).toBeLessThan(1000);
  });

  it.each([
    ["en", "csv", "Mar 15, 2026, 12:30 PM"],
    ["fr", "csv", "15 mars 2026, 12:30"],
    ["cn", "csv", "2026年3月15日 12:30"],
    ["fr", "row", "15 mars, 12:30"],
    ["en", "ticketRow", "03/15, 12:30 PM"],
  ] as const)(
    "writes a %s trail date for the %s in that language's order",
    (language, place, text) => {
      const at = "2026-03-15 12:30:00.000";
      const write = (d: Date, o: Intl.DateTimeFormatOptions) => formatDateIn(language, d, o);
      expect(auditDate(at, AUDIT_DATE_PARTS[place], write)).toBe(text);
      expect(auditDate("not a date", AUDIT_DATE_PARTS[place], write)).toBe("—");
    },
  );
});

describe("stored lines", () => {
  const json = '[{"cartId":"a","id":"p1"},3,"x"]';
  it.each([
    ["a list", [{ cartId: "a" }, 5], 1],
    ["a JSON text", json, 1],
    ["character codes", Array.from(json, (c) => c.charCodeAt(0)), 1],
    ["bytes", new TextEncoder().encode(json), 1],
    ["bad text", "[oops", 0],
    ["an object", { a: 1 }, 0],
  ])("%s", (_, value, count) => {
    expect(parseItemList(value)).toHaveLength(count);
  });
});

describe("line changes", () => {
  const soup = { cartId: "c1", id: "p1", name: "Soup", quantity: 1, basePrice: 5, totalPrice: 5 };

  it("lists added lines first, then removed, then each pair's kinds", () => {
    const tea = { cartId: "c2", id: "p2", name: "Tea", quantity: 1, basePrice: 2 };
    const changes = diffOrderItems([soup], [{ ...soup, quantity: 3, totalPrice: 15 }, tea]);
    expect(changes.map((c) => c.key)).toEqual(["item:c2:added", "item:c1:quantity"]);
  });

  it("pairs twin lines without unique cart ids in list order", () => {
    const a = { id: "p1", name: "Soup", quantity: 1, note: "hot" };
    const b = { id: "p1", name: "Soup", quantity: 2 };
    const changes = diffOrderItems([a, b], [{ ...a }, { ...b, quantity: 4 }]);
    expect(changes.map((c) => [c.kind, c.before?.quantity])).toEqual([["quantity", 2]]);
  });

  it.each([
    [{ basePrice: 6, totalPrice: 6 }, ["price"]],
    [{ quantity: 2, basePrice: 6 }, ["quantity"]],
    [{ selectedVariant: { id: "v2" } }, ["variant"]],
    [{ selectedAddons: [{ id: "x" }] }, ["addons"]],
    [{ discount: 1 }, ["discount"]],
    [{ note: "no salt" }, ["note"]],
  ])("%j gives %j", (change, kinds) => {
    expect(diffOrderItems([soup], [{ ...soup, ...change }]).map((c) => c.kind)).toEqual(kinds);
  });

  it("tells kitchen states and cost figures from visible changes", () => {
    const sent = { ...soup, kitchenStatus: "sent", sentQuantity: 1 };
    const costed = { ...soup, unitCogs: 2 };
    expect(classifyItemChange([soup], [sent])).toBe("kitchen");
    expect(classifyItemChange([soup], [costed])).toBe("cogs");
    expect(classifyItemChange([soup], [{ ...sent, unitCogs: 2 }])).toBe("system");
    expect(classifyItemChange([soup], [soup])).toBeNull();
    expect(classifyItemChange([], [soup])).toBeNull();
  });
});
