import { CASH_QUOTA_EVENT } from "./guardedStorage";
import { useCashRegisterStore } from "./useCashRegisterStore";

/** Rebuilds the cash store from the data server whenever its page-storage copy was dropped. */
export function installCashQuotaRecovery(): () => void {
  const recover = () => {
    console.warn(
      "[PocketBaseInit] LocalStorage quota exceeded event captured. Recovering cash store...",
    );
    void useCashRegisterStore.getState().recoverStore();
  };
  window.addEventListener(CASH_QUOTA_EVENT, recover);
  return () => window.removeEventListener(CASH_QUOTA_EVENT, recover);
}
