import { beforeEach, describe, expect, it, vi } from "vitest";
import type { CartLine } from "../pos/orders/cartLines";
import type { Order } from "../pos/orders/orderTypes";

const route = vi.hoisted(() => vi.fn());
vi.mock("../kds/kitchenRouting", () => ({ routeOrderToKitchenPrinters: route }));

import { sendLineToKitchen } from "./lineKitchenSend";
import { usePrintersStore } from "../printing/usePrintersStore";

const order = { id: "o1", orderNumber: "0042", tableName: "T4" } as unknown as Order;
const line = {
  cartId: "c1",
  id: "p1",
  name: "Kefta",
  quantity: 3,
  basePrice: 4,
  totalPrice: 12,
  selectedAddons: [],
  kitchenStatus: "sent",
  weight: 0,
} as CartLine;

describe("sendLineToKitchen", () => {
  beforeEach(() => {
    route.mockReset();
    usePrintersStore.setState({ kitchenPrinters: [{ id: "k1", isEnabled: true }] } as never);
  });

  it("does nothing without kitchen printers", async () => {
    usePrintersStore.setState({ kitchenPrinters: [] } as never);
    expect(await sendLineToKitchen(order, line, { units: 1 })).toBeNull();
    expect(route).not.toHaveBeenCalled();
  });

  it.each([
    ["added units", { units: 2 }, { quantity: 2, totalPrice: 8 }, false],
    ["a deletion", { units: 1, isDeletion: true }, { quantity: 1, totalPrice: 4 }, true],
    ["a new weight", { units: 1, weight: 1.5 }, { quantity: 1, weight: 1.5, totalPrice: 6 }, false],
  ])("routes one line for %s", async (_, send, ticket, isDeletion) => {
    route.mockResolvedValue(1);
    expect(await sendLineToKitchen(order, line, send)).toBe(1);
    const [sent, , options] = route.mock.calls[0];
    expect(sent).toMatchObject({ orderNumber: "0042", tableName: "T4" });
    expect(sent.items).toEqual([expect.objectContaining(ticket)]);
    expect(options).toEqual({ isDeletion });
  });

  it("counts a failed print as nothing printed", async () => {
    route.mockRejectedValue(new Error("offline"));
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(await sendLineToKitchen(order, line, { units: 1 })).toBe(0);
  });
});
