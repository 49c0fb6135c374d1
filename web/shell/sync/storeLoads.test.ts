import { beforeEach, describe, expect, it, vi } from "vitest";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { useCustomerStore } from "../../customers/useCustomerStore";
import { useUserStore } from "../access/userStore";
import { loadMissingStores, reloadStores } from "./storeLoads";

const loads = { registers: vi.fn(), users: vi.fn(), customers: vi.fn() };

beforeEach(() => {
  loads.registers = vi.fn(async () => {});
  loads.users = vi.fn(() => Promise.reject(new Error("offline")));
  loads.customers = vi.fn(async () => {});
  useCashRegisterStore.setState({
    registers: [{ id: "r1" }] as never,
    syncRegisters: loads.registers,
  });
  useUserStore.setState({ users: [], syncUsers: loads.users });
  useCustomerStore.setState({ customers: [], syncCustomers: loads.customers });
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
