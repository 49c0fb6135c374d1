import { describe, expect, it } from "vitest";
import type { RecordModel } from "pocketbase";
import { statusBody, tableBody, tableStatusOf, toTable, toTableRead } from "./tablesApi";

describe("table records", () => {
  it.each([
    ["occupied", "dine-in"],
    ["reserved", "reserved"],
    ["cleaning", "cleaning"],
    ["available", "available"],
    ["dine-in", "available"],
    ["broken", "available"],
    ["", "available"],
    [null, "available"],
  ])("a stored status %o reads as %s", (stored, status) => {
    expect(tableStatusOf(stored)).toBe(status);
  });

  it.each([
    [
      "dine-in stored as occupied, the link cleared by null",
      statusBody("dine-in", null),
      { status: "occupied", order_id: "" },
    ],
    ["the link set", statusBody("available", "o1"), { status: "available", order_id: "o1" }],
    ["no order argument, no link", statusBody("cleaning"), { status: "cleaning" }],
  ])("%s", (_, body, expected) => {
    expect(body).toEqual(expected);
  });

  it("reads a bare record with its defaults and leaves empty extras out", () => {
    const record = {
      id: "t1",
      name: "T1",
      order_id: "",
      current_total: 0,
    } as unknown as RecordModel;
    expect(toTable(record)).toEqual({ id: "t1", label: "T1", seats: 4, floorId: "", x: 0, y: 0 });
    expect(toTableRead(record).status).toBeUndefined();
    expect(toTableRead({ ...record, status: "occupied" }).status).toBe("dine-in");
  });

  it("an edit sends only the fields it names", () => {
    expect(tableBody({ label: "Patio", x: 3 })).toEqual({ name: "Patio", position_x: 3 });
  });
});
