import * as Dialog from "@radix-ui/react-dialog";
import { Copy, Eye, EyeOff, KeyRound, Printer, X } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { recoveryApi } from "../shell/access/recoveryApi";
import { useTranslation } from "../shell/i18n";
import { currentPrintDeps, currentPrintSetup } from "./printSetup";
import { printRecoveryTicket } from "./recoveryPrint";

/** Copies a text; falls back to a hidden field where the clipboard interface is refused. */
export async function copyText(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    // Older views and insecure origins: the selection way below.
  }
  const field = document.createElement("textarea");
  field.value = text;
  field.setAttribute("readonly", "");
  field.style.position = "fixed";
  field.style.opacity = "0";
  document.body.appendChild(field);
  field.select();
  const copied = document.execCommand("copy");
  field.remove();
  if (!copied) throw new Error("copy refused");
}

/**
 * Logs the print and sends the ticket. The log is written without waiting, once the printer
 * has answered, so the entry follows what really happened.
 */
export async function printAndLog(
  userId: string,
  code: string,
  memberName: string,
  t: ReturnType<typeof useTranslation>["t"],
): Promise<void> {
  const printed = await printRecoveryTicket(
    code,
    memberName,
    currentPrintSetup(),
    currentPrintDeps(t),
  );
  recoveryApi.logAction(userId, "print", undefined, printed);
}

/** Shown once, after a new member was saved and its first code made. */
export function RecoveryCodeDialog({
  open,
  memberId,
  memberName,
  code,
  onSaved,
}: {
  open: boolean;
  memberId: string;
  memberName: string;
  code: string;
  onSaved: () => void;
}) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = async () => {
    try {
      await copyText(code);
      recoveryApi.logAction(memberId, "copy");
      setCopied(true);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(false), 2000);
    } catch (error) {
      console.warn("[RecoveryCodeDialog] copy failed:", error);
    }
  };

  return (
    <Dialog.Root open={open}>
      <Dialog.Portal>
        <Dialog.Overlay className="stf-overlay stf-overlay-top" />
        <Dialog.Content
          className="stf-dialog stf-dialog-top"
          data-testid="recovery-code-dialog"
          onPointerDownOutside={(e) => e.preventDefault()}
          onInteractOutside={(e) => e.preventDefault()}
        >
          <Dialog.Title className="stf-dialog-title">
            <KeyRound size={18} aria-hidden="true" />{" "}
            {t("staff.recovery_code_dialog_title", "Recovery Code")}
          </Dialog.Title>
          <Dialog.Description className="stf-muted">
            {t("staff.recovery_code_dialog_desc", "")}
          </Dialog.Description>
          <p className="stf-code-owner">@{memberName}</p>
          <p className="stf-code" data-testid="recovery-code">
            {code}
          </p>
          <p className="stf-warning">{t("staff.recovery_code_dialog_warning", "")}</p>
          <div className="stf-footer">
            <button type="button" className="stf-secondary" onClick={() => void copy()}>
              <Copy size={16} aria-hidden="true" />
              {copied
                ? t("staff.recovery_copied", "Copied")
                : t("staff.recovery_copy", "Copy code")}
            </button>
            <button
              type="button"
              className="stf-secondary"
              onClick={() => void printAndLog(memberId, code, memberName, t)}
            >
              <Printer size={16} aria-hidden="true" /> {t("staff.recovery_print", "Print code")}
            </button>
            <button type="button" className="stf-primary" onClick={onSaved}>
              {t("staff.recovery_saved_cta", "I saved it")}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/** Asks the signed-in user's own password before a code is made or replaced. */
export function RecoveryStepUpDialog({
  open,
  hasCode,
  onCancel,
  onConfirm,
}: {
  open: boolean;
  hasCode: boolean;
  onCancel: () => void;
  /** Answers the alert text to show, or null once the code was made. */
  onConfirm: (password: string) => Promise<string | null>;
}) {
  const { t } = useTranslation();
  const [password, setPassword] = useState("");
  const [show, setShow] = useState(false);
  const [alert, setAlert] = useState("");
  const [busy, setBusy] = useState(false);
  const actionText = hasCode
    ? t("staff.recovery_regenerate", "Regenerate & Print")
    : t("staff.recovery_generate", "Generate & Print");

  const reset = () => {
    setPassword("");
    setAlert("");
    setShow(false);
  };

  const confirm = async () => {
    if (!password || busy) return;
    setBusy(true);
    const failure = await onConfirm(password);
    setBusy(false);
    if (failure === null) reset();
    else setAlert(failure);
  };

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      void confirm();
    }
  };

  return (
    <Dialog.Root
      open={open}
      onOpenChange={(next) => {
        if (!next) {
          reset();
          onCancel();
        }
      }}
    >
      <Dialog.Portal>
        <Dialog.Overlay className="stf-overlay stf-overlay-top" />
        <Dialog.Content className="stf-dialog stf-dialog-top" data-testid="step-up-dialog">
          <div className="stf-dialog-head">
            <Dialog.Title className="stf-dialog-title stf-grow">
              {hasCode
                ? t("staff.recovery_regenerate_confirm_title", "Regenerate recovery code?")
                : t("staff.recovery_generate", "Generate & Print")}
            </Dialog.Title>
            <Dialog.Close className="stf-icon-button" aria-label={t("common.close", "Close")}>
              <X size={18} aria-hidden="true" />
            </Dialog.Close>
          </div>
          <Dialog.Description className="stf-muted">
            {hasCode
              ? t("staff.recovery_regenerate_confirm_desc", "")
              : t("staff.recovery_generate_desc", "")}
          </Dialog.Description>
          <label className="stf-field">
            <span>{t("staff.recovery_step_up_label", "Confirm your password")}</span>
            <span className="stf-with-eye">
              <input
                className="stf-input"
                type={show ? "text" : "password"}
                autoComplete="current-password"
                placeholder={t("staff.recovery_step_up_ph", "Your login password")}
                value={password}
                onChange={(e) => {
                  setPassword(e.target.value);
                  setAlert("");
                }}
                onKeyDown={onKey}
              />
              <button
                type="button"
                className="stf-icon-button"
                aria-label={t("staff.recovery_show", "Show code")}
                onClick={() => setShow((x) => !x)}
              >
                {show ? (
                  <EyeOff size={16} aria-hidden="true" />
                ) : (
                  <Eye size={16} aria-hidden="true" />
                )}
              </button>
            </span>
          </label>
          {alert ? (
            <p className="stf-alert" role="alert">
              {alert}
            </p>
          ) : null}
          <div className="stf-footer">
            <button
              type="button"
              className="stf-secondary"
              onClick={() => {
                reset();
                onCancel();
              }}
            >
              {t("common.cancel", "Cancel")}
            </button>
            <button
              type="button"
              className={hasCode ? "stf-primary stf-danger-fill" : "stf-primary"}
              disabled={!password || busy}
              onClick={() => void confirm()}
            >
              {busy ? t("staff.saving", "Saving...") : actionText}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
