import { describe, expect, it } from "vitest";
import { auditFieldRows } from "./auditDetail";
import { makeAt } from "./auditLabels";

const t = (_key: string, fallback?: string) => fallback ?? "";
const ctx = { at: makeAt(t), fmt: (n: number) => `${n.toFixed(2)} DA`, lookups: {} };

describe("auditFieldRows", () => {
  it("lists the differing fields with the values as staff read them", () => {
    const before = {
      items: [{ id: "a" }],
      status: "pending",
      total: 20,
      customer_name: "",
      tip: 0,
    };
    const after = {
      items: [{ id: "a" }, { id: "b" }],
      status: "completed",
      total: 25,
      customer_name: "Nadia",
      tip: 0,
    };
    expect(auditFieldRows(before, after, ctx)).toEqual([
      { field: "items", label: "Items", before: "1", after: "2" },
      { field: "status", label: "Status", before: "Pending", after: "Completed" },
      { field: "total", label: "Total", before: "20.00 DA", after: "25.00 DA" },
      { field: "customer_name", label: "Customer", before: "—", after: "Nadia" },
    ]);
  });

  it("compares as text, and reads item lists stored as text", () => {
    expect(auditFieldRows({ tax: 2, items: "[]" }, { tax: "2", items: [] }, ctx)).toEqual([]);
    expect(auditFieldRows(null, null, ctx)).toEqual([]);
  });
});
