import { endOfDay, startOfDay } from "date-fns";
import { describe, expect, it } from "vitest";
import { movementFilterText, summaryBody, type MovementFilter } from "./movementFilter";

const day = new Date(2024, 4, 7, 15, 30);
const from = startOfDay(day).toISOString();
const to = endOfDay(day).toISOString();
const register = `(register_id = "r1" || transfer_register_id = "r1")`;

describe("a register's movement filter", () => {
  it.each<[string, Omit<MovementFilter, "registerId">, string]>([
    ["the register alone", {}, register],
    ["everything at 'all'", { direction: "all", operation: "all", method: "all" }, register],
    ["from a day", { from: day }, `${register} && created >= "${from}"`],
    ["to a day", { to: day }, `${register} && created <= "${to}"`],
    ["a day given as text", { from: day.toISOString() }, `${register} && created >= "${from}"`],
    ["money in", { direction: "in" }, `${register} && type = "encaissement"`],
    [
      "money out",
      { direction: "out" },
      `${register} && (type = "decaissement" || type = "sortie")`,
    ],
    [
      "every transfer kind",
      { operation: "transfer" },
      `${register} && (operation_type = "transfer_in" || operation_type = "transfer_out" || operation_type = "transfer")`,
    ],
    ["one kind", { operation: "expense" }, `${register} && operation_type = "expense"`],
    ["one method", { method: "card" }, `${register} && payment_method = "card"`],
    [
      "all six conditions, in their order",
      { from: day, to: day, direction: "in", operation: "sale", method: "cash" },
      `${register} && created >= "${from}" && created <= "${to}" && type = "encaissement" && operation_type = "sale" && payment_method = "cash"`,
    ],
  ])("%s", (_name, filter, expected) => {
    expect(movementFilterText({ registerId: "r1", ...filter })).toBe(expected);
  });

  it("drops quotes and backslashes from every value placed between quotes", () => {
    expect(
      movementFilterText({
        registerId: `r1" || id != "`,
        operation: `sale' || "x`,
        method: `ca\\sh"`,
      }),
    ).toBe(
      `(register_id = "r1 || id != " || transfer_register_id = "r1 || id != ") && operation_type = "sale || x" && payment_method = "cash"`,
    );
  });

  it("the summary route gets the same choices, empty for 'all'", () => {
    expect(
      summaryBody({ registerId: "r1", from: day, direction: "all", operation: "transfer" }),
    ).toEqual({
      registerId: "r1",
      from,
      to: "",
      direction: "",
      operation: "transfer",
      method: "",
      search: "",
    });
    expect(
      summaryBody({ registerId: "r1", to: day, method: "cash", search: "  tip " }),
    ).toMatchObject({ to, method: "cash", search: "tip" });
  });
});
