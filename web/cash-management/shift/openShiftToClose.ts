import { cashSessionsApi, type CashSession } from "../../cash/cashSessionsApi";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { useUserStore } from "../../shell/access/userStore";
import { shiftRegisters } from "./useCashShift";

/**
 * The open drawer shift that ending one's shift counts and closes first: the first open one
 * on the registers the shift dialog offers, in its order; none for a user who may not close one.
 */
export async function openShiftToClose(): Promise<CashSession | null> {
  if (!useUserStore.getState().hasPermission("cash.shift.close")) return null;
  const store = useCashRegisterStore.getState();
  if (store.registers.length === 0) await store.syncRegisters();
  for (const register of shiftRegisters(useCashRegisterStore.getState().registers)) {
    const session = await cashSessionsApi.findOpen(register.id);
    if (session) return session;
  }
  return null;
}
