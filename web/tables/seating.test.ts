import { beforeEach, describe, expect, it, vi } from "vitest";

const claims = vi.hoisted(() => ({ occupy: vi.fn(async () => {}), releaseIdle: vi.fn() }));
vi.mock("./tableClaimsApi", () => ({ tableClaimsApi: claims }));

import { usePosStore } from "../pos/state/usePosStore";
import type { TableCard } from "./floorCards";
import { assignAndStart } from "./seating";

const card = { id: "t2", label: "T2", seats: 4, status: "available", currentTotal: 0 } as TableCard;
const pos = {
  swapTable: vi.fn(async () => {}),
  setSelectedTable: vi.fn(),
  updateTable: vi.fn(async () => {}),
  getTableStatus: () => "available" as const,
};

beforeEach(() => {
  vi.clearAllMocks();
  usePosStore.setState({ ...pos, orderItems: [], selectedTable: null, tableStatuses: {} } as never);
});

describe("seating a free table", () => {
  it("claims it on the server, then gives it to the till and writes only the seating fields", async () => {
    expect(await assignAndStart(card, 3, 45)).toEqual({ ok: true });
    expect(claims.occupy).toHaveBeenCalledWith("t2");
    expect(pos.setSelectedTable).toHaveBeenCalledWith("t2", 3, 45);
    expect(pos.updateTable).toHaveBeenCalledWith("t2", {
      guestName: "",
      currentTotal: 0,
      orderId: "",
      timeElapsed: "0m",
    });
  });

  it("a table another terminal seated is refused and takes the stored status, starting nothing", async () => {
    claims.occupy.mockRejectedValueOnce({
      response: { error: "table_taken", data: { tableStatus: "reserved" } },
    });
    expect(await assignAndStart(card, 2, 60)).toEqual({
      ok: false,
      reason: "taken",
      status: "reserved",
    });
    expect(usePosStore.getState().tableStatuses.t2).toBe("reserved");
    expect(pos.setSelectedTable).not.toHaveBeenCalled();
  });

  it("a failed check is a network error; moving the cart's order stays a move without a claim", async () => {
    claims.occupy.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    expect(await assignAndStart(card, 2, 60)).toEqual({ ok: false, reason: "network" });
    usePosStore.setState({ orderItems: [{ cartId: "c" }], selectedTable: "t1" } as never);
    expect(await assignAndStart(card, 2, 60)).toEqual({ ok: true });
    expect(claims.occupy).toHaveBeenCalledTimes(1);
    expect(pos.swapTable).toHaveBeenCalledWith("t1", "t2");
  });
});
