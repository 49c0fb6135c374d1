import { afterEach, describe, expect, it, vi } from "vitest";
import { memoryDeviceStore } from "../../shell/testing/memoryDeviceStore";

// The data server as far as a kept order reaches it: the ids it holds.
const server = vi.hoisted(() => ({ held: new Set<string>(), creates: [] as string[] }));
vi.mock("../orders/orderService", () => ({
  orderService: {
    create: async (body: { id: string }) => {
      server.creates.push(body.id);
      if (server.held.has(body.id))
        throw Object.assign(new Error("taken"), {
          status: 400,
          response: { data: { id: { code: "validation_invalid_id" } } },
        });
      server.held.add(body.id);
      return { id: body.id, orderNumber: "0042" };
    },
  },
}));
vi.mock("../orders/ordersApi", () => ({
  ordersApi: { getById: async (id: string) => ({ id, orderNumber: "0041" }) },
}));

const {
  clearWaitingOrders,
  createOrRecognise,
  deliverWaitingOrders,
  keepOrderCreate,
  keepReference,
  waitingOrders,
  WAITING_ORDERS_KEY,
} = await import("./orderOutbox");

const noAnswer = (error: unknown) => (error as { status?: number }).status === 0;

afterEach(() => {
  server.held.clear();
  server.creates.length = 0;
});

describe("orders kept on the device until the server holds them", () => {
  it("a create that landed without its answer is recognised by its id, not made twice", async () => {
    server.held.add("o1");
    expect(await createOrRecognise({ id: "o1" })).toMatchObject({ id: "o1", orderNumber: "0041" });
    expect(server.held.size).toBe(1);
  });

  it("outlive a restart with their newest copy and reference, and are created once when the server answers", async () => {
    const device = memoryDeviceStore();
    clearWaitingOrders(device);
    await keepOrderCreate({ id: "o1", items: [] });
    await keepOrderCreate({ id: "o1", items: [{ name: "Soup" }] as never });
    await keepReference("o1", "OFFLINE 0001");
    // The terminal restarts during the outage: the page's memory is gone, the device's is not.
    clearWaitingOrders(device);
    await keepOrderCreate({ id: "o2" });
    expect(waitingOrders()).toMatchObject([
      { id: "o1", items: [{ name: "Soup" }], offlineRef: "OFFLINE 0001" },
      { id: "o2" },
    ]);

    const told = vi.fn();
    let down = true;
    const create = async (body: { id: string }) => {
      if (down && body.id === "o2") throw Object.assign(new Error("no answer"), { status: 0 });
      return createOrRecognise(body);
    };
    await deliverWaitingOrders(create, noAnswer, told);
    expect(waitingOrders().map((o) => o.id)).toEqual(["o2"]);
    down = false;
    await deliverWaitingOrders(create, noAnswer, told);
    expect([...server.held]).toEqual(["o1", "o2"]);
    expect(device.rows.has(WAITING_ORDERS_KEY)).toBe(false);
    expect(told).not.toHaveBeenCalled();
  });

  it("one the server refuses is told and given up", async () => {
    clearWaitingOrders(memoryDeviceStore());
    await keepOrderCreate({ id: "o3" });
    const told = vi.fn();
    const refusal = Object.assign(new Error("forbidden"), { status: 403 });
    await deliverWaitingOrders(
      async () => {
        throw refusal;
      },
      noAnswer,
      told,
    );
    expect(told).toHaveBeenCalledWith(refusal);
    expect(waitingOrders()).toEqual([]);
  });

  it("a delivery asked for while one runs (begun before the server answered) runs once more after it", async () => {
    clearWaitingOrders(memoryDeviceStore());
    await keepOrderCreate({ id: "o4" });
    let up = false;
    let release = () => {};
    const create = async (body: { id: string }) => {
      if (!up) {
        await new Promise<void>((resolve) => (release = resolve));
        throw Object.assign(new Error("no answer"), { status: 0 });
      }
      return createOrRecognise(body);
    };
    const first = deliverWaitingOrders(create, noAnswer, vi.fn());
    await new Promise((resolve) => setTimeout(resolve, 0));
    const second = deliverWaitingOrders(create, noAnswer, vi.fn());
    up = true;
    release();
    await Promise.all([first, second]);
    expect([...server.held]).toEqual(["o4"]);
    expect(waitingOrders()).toEqual([]);
  });
});
