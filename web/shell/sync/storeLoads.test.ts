import { beforeEach, describe, expect, it, vi } from "vitest";
import { loadMissingStores, registerStoreLoads, reloadStores } from "./storeLoads";

const loads = { registers: vi.fn(), users: vi.fn(), customers: vi.fn() };
const held = { registers: 1, users: 0, customers: 0 };

beforeEach(() => {
  loads.registers = vi.fn(async () => {});
  loads.users = vi.fn(() => Promise.reject(new Error("offline")));
  loads.customers = vi.fn(async () => {});
  const store = (name: keyof typeof loads) => ({
    load: () => loads[name](),
    held: () => held[name],
  });
  registerStoreLoads({
    registers: store("registers"),
    users: store("users"),
    customers: store("customers"),
    orders: { load: async () => {}, held: () => 0 },
    payments: { load: async () => {}, held: () => 0 },
  });
});

describe("store loads", () => {
  it("loads only the stores that hold nothing yet, a refused load left quiet", async () => {
    loadMissingStores("registers", "users", "customers");
    await Promise.resolve();
    expect(loads.registers).not.toHaveBeenCalled();
    expect(loads.users).toHaveBeenCalledOnce();
    expect(loads.customers).toHaveBeenCalledOnce();
  });

  it("reloads every store named, loaded or not", () => {
    reloadStores("registers", "users");
    expect(loads.registers).toHaveBeenCalledOnce();
    expect(loads.users).toHaveBeenCalledOnce();
    expect(loads.customers).not.toHaveBeenCalled();
  });
});
