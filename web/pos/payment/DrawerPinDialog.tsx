import { Check, Lock } from "lucide-react";
import { useEffect, useState } from "react";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useTranslation } from "../../i18n/translation";
import { Button, FormDialog, FormMessage, Input, cn, useCloseAfter } from "../../ui";
import { cashDrawerApi, drawerErrorCode } from "../state/cashDrawerApi";
import {
  CUSTOM_REASON,
  DRAWER_REASONS,
  PIN_MAX,
  PIN_MIN,
  drawerFailureText,
  drawerReason,
  drawerRegisterName,
  pinAfter,
  pulseDrawer,
  reasonMet,
  retryAfterOf,
} from "./drawerOpening";
import { signedInUser } from "../core/signedInUser";
import { TillNumberPad } from "../core/TillNumberPad";

type Phase = "input" | "submitting" | "success" | "error";
const CLOSE_AFTER_MS = 1_300;

/** Opens the drawer after the server has checked the cashier's own PIN and logged the attempt. */
export function DrawerPinDialog({
  open,
  onOpenChange,
}: {
  open: boolean;
  onOpenChange(open: boolean): void;
}) {
  const { t } = useTranslation();
  const requireReason = useSettingsStore((s) => s.cashDrawerRequireReason);
  const registers = useCashRegisterStore((s) => s.registers);
  const [phase, setPhase] = useState<Phase>("input");
  const [pin, setPin] = useState("");
  const [reason, setReason] = useState<string | null>(null);
  const [custom, setCustom] = useState("");
  const [error, setError] = useState("");
  const [opened, setOpened] = useState("");

  useEffect(() => {
    if (!open) return;
    setPhase("input");
    setPin("");
    setReason(null);
    setCustom("");
    setError("");
  }, [open]);
  useCloseAfter(phase === "success", onOpenChange, CLOSE_AFTER_MS);

  const registerName = drawerRegisterName(registers);
  const reasonOk = reasonMet(requireReason, reason, custom);
  const busy = phase === "submitting" || phase === "success";
  const canConfirm = pin.length >= PIN_MIN && reasonOk && !busy;

  const press = (key: string) => {
    if (busy) return;
    if (phase === "error") {
      setPhase("input");
      setError("");
    }
    setPin((p) => pinAfter(p, key));
  };
  const chooseReason = (code: string) => {
    setReason((current) => (current === code ? null : code));
    setCustom("");
  };

  const confirm = async () => {
    if (!canConfirm) return;
    setPhase("submitting");
    setError("");
    const sent = drawerReason(reason, custom);
    let logId: string;
    try {
      logId = await cashDrawerApi.openRequest({
        pin,
        reason: sent,
        cashRegister: registerName ?? t("drawer_register_default", "Main Register"),
      });
    } catch (failure) {
      const code = drawerErrorCode(failure);
      setError(
        code === "no_pin_configured"
          ? t(
              "drawer_pin_not_set",
              "No security PIN is set for your account. Ask a manager to configure one.",
            )
          : code === "pin_locked"
            ? t("drawer_pin_locked", "Too many attempts. Try again in {{seconds}} s.", {
                seconds: retryAfterOf(failure),
              })
            : t("drawer_pin_incorrect", "Incorrect PIN. Please try again."),
      );
      setPin("");
      setPhase("error");
      return;
    }
    const cashier = signedInUser();
    try {
      await pulseDrawer(
        { source: "manual_pin", cashierId: cashier.id, cashierName: cashier.name, reason: sent },
        t("cash_drawer_not_ready", "The cash drawer is switched off or not connected."),
      );
    } catch (failure) {
      const message = failure instanceof Error ? failure.message : String(failure);
      void cashDrawerApi.finalize(logId, false, message);
      setError(
        drawerFailureText(t("cash_drawer_open_failed", "Failed to open the cash drawer."), message),
      );
      setPhase("error");
      return;
    }
    cashDrawerApi.finalize(logId, true).catch((e) => console.warn("[Drawer] finalize failed:", e));
    setOpened(sent);
    setPhase("success");
  };

  const presetLabel = (key: string, english: string) => t(key, english);
  return (
    <FormDialog
      open={open}
      onOpenChange={(next) => phase !== "submitting" && onOpenChange(next)}
      size="sm"
      data-testid="drawer-pin-dialog"
      held={phase === "submitting"}
      title={t("open_drawer_pin_title", "Open Cash Drawer")}
      description={t("open_drawer_pin_subtitle", "PIN required · every attempt is logged")}
    >
      {phase === "success" ? (
        <div className="flex flex-col items-center gap-2 py-6" role="status">
          <Check className="size-10 text-success" aria-hidden="true" />
          <span className="font-semibold">{t("cash_drawer_opened", "Cash Drawer Opened")}</span>
          {opened && <span className="text-sm text-muted-foreground">{opened}</span>}
        </div>
      ) : (
        <div className="flex flex-col gap-3">
          <div className="flex justify-between text-sm">
            <span className="text-muted-foreground">
              {t("drawer_register_label", "Cash register")}
            </span>
            <span className="font-medium">
              {registerName ?? t("drawer_register_default", "Main Register")}
            </span>
          </div>
          <div className="flex flex-col gap-2">
            <span className="text-sm font-medium">
              {t("drawer_reason_label", "Reason")}{" "}
              {requireReason ? "*" : `(${t("optional", "optional")})`}
            </span>
            <div className="grid grid-cols-2 gap-2">
              {DRAWER_REASONS.map((r) => (
                <Button
                  key={r.code}
                  size="sm"
                  variant={reason === r.code ? "default" : "outline"}
                  data-testid={`drawer-reason-${r.code}`}
                  onClick={() => chooseReason(r.code)}
                >
                  {presetLabel(r.key, r.english)}
                </Button>
              ))}
            </div>
            {reason === CUSTOM_REASON ? (
              <Input
                autoFocus
                size="sm"
                data-testid="drawer-reason-text"
                placeholder={t("drawer_reason_custom_placeholder", "Type a reason…")}
                value={custom}
                onChange={(e) => setCustom(e.target.value)}
              />
            ) : (
              <Button
                size="sm"
                variant="ghost"
                data-testid="drawer-reason-custom"
                onClick={() => setReason(CUSTOM_REASON)}
              >
                {t("drawer_reason_custom", "Other reason…")}
              </Button>
            )}
            {phase === "input" && !reasonOk && (
              <FormMessage tone="hint">
                {t("drawer_reason_required", "Please select a reason first.")}
              </FormMessage>
            )}
          </div>
          <div className="flex flex-col items-center gap-2">
            <span className="text-sm font-medium">{t("drawer_pin_label", "Security PIN")}</span>
            <div className="flex gap-2" data-testid="drawer-pin-dots" dir="ltr">
              {Array.from({ length: Math.min(PIN_MAX, Math.max(PIN_MIN, pin.length)) }, (_, i) => (
                <span
                  key={i}
                  className={cn(
                    "size-3 rounded-full border border-foreground",
                    i < pin.length && "bg-foreground",
                  )}
                />
              ))}
            </div>
            {error && (
              <FormMessage tone="error" data-testid="drawer-pin-error">
                {error}
              </FormMessage>
            )}
            <TillNumberPad
              testIdPrefix="drawer-pin"
              onKey={press}
              onConfirm={() => void confirm()}
              confirmDisabled={!canConfirm}
              confirming={phase === "submitting"}
              backspaceDisabled={pin.length === 0}
              confirmIcon={Lock}
            />
          </div>
        </div>
      )}
    </FormDialog>
  );
}
