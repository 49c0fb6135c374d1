// @vitest-environment jsdom
import { renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useExpenseStore } from "../expenses/useExpenseStore";
import type { Ingredient, Supplier } from "../inventory/inventoryRecords";
import { useInventoryStore } from "../inventory/useInventoryStore";
import { resolveAuditReference } from "./auditLabels";
import { useAuditCtx } from "./useAuditCtx";

describe("useAuditCtx", () => {
  it("names expense categories, suppliers and ingredients from their stores", () => {
    useExpenseStore.setState({
      categories: [{ id: "ec1", name: "Rent", status: "active", description: "" }],
    });
    useInventoryStore.setState({
      suppliers: [{ id: "su1", name: "Atlas Farms" } as Supplier],
      ingredients: [{ id: "in1", name: "Saffron" } as Ingredient],
    });
    const { result } = renderHook(() => useAuditCtx());
    const label = (type: string, id: string) => resolveAuditReference(type, id, result.current);
    expect([
      label("expense_category", "ec1"),
      label("supplier", "su1"),
      label("ingredient", "in1"),
      label("supplier", "gone0000000001"),
    ]).toMatchObject([
      { label: "Rent", source: "store" },
      { label: "Atlas Farms", source: "store" },
      { label: "Saffron", source: "store" },
      { source: "unknown" },
    ]);
  });
});
