// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { createElement } from "react";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Order } from "../pos/orders/orderTypes";

// The PDF generator and the printer: what was made and what was handed over.
const pipeline = vi.hoisted(() => ({
  made: [] as { id: unknown; type: string; settings: Record<string, unknown> }[],
  printed: [] as Blob[],
  printFails: false,
}));
vi.mock("./pdfDocuments", () => ({
  generateDocumentPDFBlob: async (
    order: { id: unknown },
    type: string,
    settings: Record<string, unknown>,
  ) => {
    pipeline.made.push({ id: order.id, type, settings });
    return new Blob(["%PDF-1.4"], { type: "application/pdf" });
  },
}));
vi.mock("./printBlob", () => ({
  printBlob: async (blob: Blob) => {
    if (pipeline.printFails) throw new Error("no printer");
    pipeline.printed.push(blob);
    return { ok: true, path: "native-pdf" };
  },
}));

const { default: PrintViewPage } = await import("./PrintViewPage");
const { useOrdersStore } = await import("../pos/orders/useOrdersStore");
const { useSettingsStore } = await import("../settings/useSettingsStore");
const { useUserStore } = await import("../shell/access/userStore");
const { testMember } = await import("../shell/access/testing/member");

const order = (fields: Partial<Order> = {}) =>
  ({ id: "o1", orderNumber: "A1", items: [{}, {}], ...fields }) as Order;

const settle = (ms = 10) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

async function open(path: string) {
  render(
    createElement(
      MemoryRouter,
      { initialEntries: [path] },
      createElement(
        Routes,
        null,
        createElement(Route, { path: "/print/view", element: createElement(PrintViewPage) }),
        createElement(Route, { path: "/pos", element: "till" }),
      ),
    ),
  );
  await settle();
}

beforeEach(() => {
  vi.useFakeTimers();
  Object.assign(pipeline, { made: [], printed: [], printFails: false });
  URL.createObjectURL = vi.fn(() => `blob:preview-${pipeline.made.length}`);
  URL.revokeObjectURL = vi.fn();
  useOrdersStore.setState({ orders: [] });
  useSettingsStore.setState({ currencySymbol: "DA" });
  useUserStore.setState({ currentUser: testMember({ permissions: ["sales.receipt.reprint"] }) });
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("print view", () => {
  it("shows the not-found text without an order id, and prints nothing", async () => {
    await open("/print/view");
    screen.getByText("Order not found or loading...");
    expect(pipeline.made).toEqual([]);
  });

  it("prints an order that arrives later once, then returns to the till after 1.5 s", async () => {
    await open("/print/view?orderId=o1");
    screen.getByText("Order not found or loading...");
    act(() => useOrdersStore.setState({ orders: [order()] }));
    await settle();
    expect(pipeline.made).toMatchObject([
      { id: "o1", type: "receipt", settings: { currencySymbol: "DA" } },
    ]);
    expect(pipeline.printed).toHaveLength(1);
    const frame = document.getElementById("print-iframe")!;
    expect(frame.getAttribute("src")).toBe(
      "blob:preview-1#zoom=page-width&toolbar=0&navpanes=0&scrollbar=0",
    );
    expect([frame.getAttribute("width"), frame.getAttribute("height")]).toEqual(["250", "400"]);

    // A later change of the order refreshes the preview only.
    act(() => useOrdersStore.setState({ orders: [order({ items: [{}, {}, {}] } as never)] }));
    await settle();
    expect(pipeline.made).toHaveLength(2);
    expect(pipeline.printed).toHaveLength(1);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:preview-1");

    await settle(1_400);
    expect(screen.queryByText("till")).toBeNull();
    await settle(200);
    screen.getByText("till");
  });

  it("prints nothing for a member without the reprint right, even with the print right", async () => {
    useUserStore.setState({ currentUser: testMember({ permissions: ["orders.print"] }) });
    useOrdersStore.setState({ orders: [order({ printCount: 0 } as never)] });
    await open("/print/view?orderId=o1");
    screen.getByText("You do not have permission to reprint receipts.");
    expect(pipeline.made).toEqual([]);
    expect(pipeline.printed).toEqual([]);
  });

  it("returns to the till at once when printing fails", async () => {
    pipeline.printFails = true;
    useOrdersStore.setState({ orders: [order()] });
    await open("/print/view?orderId=o1");
    screen.getByText("till");
    expect(console.error).toHaveBeenCalledWith("Print Error:", expect.any(Error));
  });
});
