import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { cashRegistersApi } from "../../cash/cashRegistersApi";
import { cashSessionsApi, type CashSession, type ShiftFigures } from "../../cash/cashSessionsApi";
import { useCashRegisterStore, type CashRegister } from "../../cash/useCashRegisterStore";
import { useUserStore } from "../../shell/access/userStore";
import { messageOf, routeErrorCode } from "../../shell/errorMessage";
import { useTranslation } from "../../i18n/translation";
import { toast, toastError } from "../../shell/providers/toast";
import { loadMissingStores } from "../../shell/sync/storeLoads";
import { useSubmitOnce } from "../../shell/useSubmitOnce";
import { printShiftZReport } from "./printShiftZReport";
import type { ShiftRight } from "./shiftRights";

/** The registers a drawer shift runs on: active ones that take cash (or name no method). */
export function shiftRegisters(registers: readonly CashRegister[]): CashRegister[] {
  return registers.filter(
    (r) => r.status === "active" && (r.accept.length === 0 || r.accept.includes("cash")),
  );
}

/** A register's cash now; the store's copy when the read fails, null when it has none. */
async function readRegisterCash(registerId: string): Promise<number | null> {
  try {
    return (await cashRegistersApi.getById(registerId)).currentBalance;
  } catch {
    const held = useCashRegisterStore.getState().registers.find((r) => r.id === registerId);
    return typeof held?.currentBalance === "number" ? held.currentBalance : null;
  }
}

/**
 * The dialog's shift: the chosen register (`preferred` when it is one of the choices), its open
 * session and the server's figures for it, and the three writes, each answered by what the
 * server stored.
 */
export function useCashShift(open: boolean, preferred?: string) {
  const { t } = useTranslation();
  const registers = useCashRegisterStore((s) => s.registers);
  const hasPermission = useUserStore((s) => s.hasPermission);
  const choices = useMemo(() => shiftRegisters(registers), [registers]);
  const [registerId, setRegisterId] = useState("");
  const [session, setSession] = useState<CashSession | null>(null);
  const [figures, setFigures] = useState<ShiftFigures | null>(null);
  // The register's cash as the server holds it, read while no shift is open: the opening count
  // is weighed against it.
  const [registerCash, setRegisterCash] = useState<number | null>(null);
  const [loading, setLoading] = useState(false);
  // One write at a time, however quickly a second tap follows the first.
  const { run: once, busy } = useSubmitOnce();
  const request = useRef(0);

  useEffect(() => {
    if (open) loadMissingStores("registers");
  }, [open, registers.length]);
  useEffect(() => {
    if (choices.some((r) => r.id === registerId)) return;
    const wanted = choices.find((r) => r.id === preferred) ?? choices[0];
    setRegisterId(wanted?.id ?? "");
  }, [choices, registerId, preferred]);

  const reload = useCallback(async () => {
    const mine = ++request.current;
    if (!registerId) {
      setSession(null);
      setFigures(null);
      setRegisterCash(null);
      return;
    }
    setLoading(true);
    try {
      const found = await cashSessionsApi.findOpen(registerId);
      const answer = found ? await cashSessionsApi.figures(found.id) : null;
      const cash = found ? null : await readRegisterCash(registerId);
      if (mine !== request.current) return;
      setSession(answer ? answer.session : null);
      setFigures(answer ? answer.figures : null);
      setRegisterCash(cash);
    } catch (error) {
      if (mine === request.current) toastError(t("common.error", "Error"), messageOf(error));
    } finally {
      if (mine === request.current) setLoading(false);
    }
  }, [registerId, t]);

  useEffect(() => {
    if (open) void reload();
  }, [open, reload]);

  // The figures follow the drawer: a sale, refund or movement on another terminal reloads them.
  useEffect(() => {
    if (!open || !registerId) return;
    let stop: (() => void) | null = null;
    let left = false;
    void cashRegistersApi
      .subscribeToTransactions((_action, movement) => {
        if (movement.registerId === registerId || movement.transferRegisterId === registerId)
          void reload();
      })
      .then((unsubscribe) => (left ? unsubscribe() : (stop = unsubscribe)))
      .catch((error) => console.warn("[CashShift] realtime unavailable:", error));
    return () => {
      left = true;
      stop?.();
    };
  }, [open, registerId, reload]);

  const refused = (error: unknown) => {
    const code = routeErrorCode(error);
    const words: Record<string, string> = {
      forbidden: t("common.access_denied", "Access Denied"),
      session_open: t("cash_shift.session_open", "This register already has an open cash session."),
      session_closed: t("cash_shift.session_closed", "This cash session is already closed."),
      invalid_amount: t("cash_shift.error_invalid", "Enter a number, such as 12.50."),
    };
    toastError(
      t("cash_shift.failed", "The shift could not be saved"),
      words[code] ?? messageOf(error),
    );
    // Another terminal opened or closed the shift meanwhile: show it as it now stands.
    if (code === "session_open" || code === "session_closed") void reload();
  };

  /** Whether the member holds a step's right: the dialog offers only the steps they may take. */
  const may = (right: ShiftRight) => hasPermission(right);

  const allowed = (right: ShiftRight) => {
    if (hasPermission(right)) return true;
    toastError(
      t("cash_shift.failed", "The shift could not be saved"),
      t("common.access_denied", "Access Denied"),
    );
    return false;
  };

  /** Whether the write was made; a tap while another write runs makes none. */
  const run = async (right: ShiftRight, write: () => Promise<void>) => {
    let done = false;
    await once(async () => {
      if (!allowed(right)) return;
      try {
        await write();
        done = true;
      } catch (error) {
        refused(error);
      }
    });
    return done;
  };

  /** Opens the shift; `reason` explains a float other than the register's cash (the safe). */
  const openSession = (amount: number, reason = "") =>
    run("cash.opening_balance.edit", async () => {
      await cashSessionsApi.open(
        registerId,
        amount,
        t("opening_balance", "Opening Balance"),
        reason,
      );
      toast({ title: t("cash_shift.opened", "Shift opened") });
      await reload();
    });

  const recordMovement = (direction: "in" | "out", amount: number, reason: string) =>
    run("cash.transaction.create", async () => {
      if (!session) return;
      const label =
        direction === "in"
          ? t("manual_deposit", "Manual Deposit")
          : t("manual_withdrawal", "Manual Withdrawal");
      setFigures(
        await cashSessionsApi.recordMovement(session.id, direction, amount, reason, label),
      );
      toast({ title: t("cash_shift.movement_saved", "Cash movement recorded") });
    });

  const closeSession = (counted: number) =>
    run("cash.shift.close", async () => {
      if (!session) return;
      const closed = await cashSessionsApi.close(session.id, counted);
      toast({ title: t("cash_shift.closed", "Shift closed") });
      setSession(null);
      setFigures(null);
      // A print failure is the printer's business; the closure is stored either way.
      if (closed.snapshot)
        await printShiftZReport(closed.snapshot).catch((error) =>
          console.error("[CashShift] Z report print failed:", error),
        );
    });

  /** The register's last closed shift's Z ticket, printed again (one whose print failed). */
  const reprintLastZ = () =>
    once(async () => {
      try {
        const last = await cashSessionsApi.lastClosed(registerId);
        if (!last?.snapshot) {
          toastError(
            t("cash_shift.reprint_last_z", "Print the Last Z Again"),
            t("cash_shift.no_closed_shift", "No closed shift to print."),
          );
          return;
        }
        await printShiftZReport(last.snapshot);
      } catch (error) {
        toastError(t("cash_shift.reprint_last_z", "Print the Last Z Again"), messageOf(error));
      }
    });

  return {
    may,
    reprintLastZ,
    choices,
    registerId,
    setRegisterId,
    registerCash,
    session,
    figures,
    loading,
    busy,
    openSession,
    recordMovement,
    closeSession,
  };
}
