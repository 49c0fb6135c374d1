import { Copy, KeyRound, Printer } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { recoveryApi } from "../shell/access/recoveryApi";
import { useTranslation } from "../i18n/translation";
import { Button, Field, FormDialog, NoticeDialog, PasswordInput } from "../ui";
import { Notice } from "./Notice";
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
    <NoticeDialog
      open={open}
      data-testid="recovery-code-dialog"
      title={
        <>
          <KeyRound className="size-5 text-brand" aria-hidden="true" />
          {t("staff.recovery_code_dialog_title", "Recovery Code")}
        </>
      }
      description={t(
        "staff.recovery_code_dialog_desc",
        "Give this code to the member. It lets them reset their password without help.",
      )}
      footer={
        <>
          <Button variant="outline" onClick={() => void copy()}>
            <Copy className="size-4" aria-hidden="true" />
            {copied ? t("staff.recovery_copied", "Copied") : t("staff.recovery_copy", "Copy code")}
          </Button>
          <Button variant="outline" onClick={() => void printAndLog(memberId, code, memberName, t)}>
            <Printer className="size-4" aria-hidden="true" />
            {t("staff.recovery_print", "Print code")}
          </Button>
          <Button data-testid="recovery-saved" onClick={onSaved}>
            {t("staff.recovery_saved_cta", "I saved it")}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-2">
        <p className="text-center font-semibold">
          <bdi>@{memberName}</bdi>
        </p>
        <p
          className="select-all rounded-lg bg-primary p-4 text-center font-mono text-2xl tracking-[0.12em] text-primary-foreground"
          dir="ltr"
          data-testid="recovery-code"
        >
          {code}
        </p>
      </div>
      <Notice tone="danger">
        {t(
          "staff.recovery_code_dialog_warning",
          "This code is shown only once. Print it or write it down before closing.",
        )}
      </Notice>
    </NoticeDialog>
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
  const [alert, setAlert] = useState("");
  const [busy, setBusy] = useState(false);
  const actionText = hasCode
    ? t("staff.recovery_regenerate", "Regenerate & Print")
    : t("staff.recovery_generate", "Generate & Print");

  const reset = () => {
    setPassword("");
    setAlert("");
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

  const cancel = () => {
    reset();
    onCancel();
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={(next) => !next && cancel()}
      data-testid="step-up-dialog"
      title={
        hasCode
          ? t("staff.recovery_regenerate_confirm_title", "Regenerate recovery code?")
          : t("staff.recovery_generate", "Generate & Print")
      }
      description={
        hasCode
          ? t(
              "staff.recovery_regenerate_confirm_desc",
              "The current code stops working at once. The member is told at the next sign-in.",
            )
          : t(
              "staff.recovery_generate_desc",
              "A new recovery code is made for this member and printed on the receipt printer.",
            )
      }
      footer={
        <>
          <Button variant="outline" onClick={cancel}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button
            variant={hasCode ? "destructive" : "default"}
            disabled={!password}
            loading={busy}
            onClick={() => void confirm()}
          >
            {busy ? t("staff.saving", "Saving...") : actionText}
          </Button>
        </>
      }
    >
      <Field label={t("staff.recovery_step_up_label", "Confirm your password")} error={alert}>
        <PasswordInput
          autoComplete="current-password"
          toggleLabel={t("staff.recovery_show", "Show code")}
          placeholder={t("staff.recovery_step_up_ph", "Your login password")}
          value={password}
          onChange={(e) => {
            setPassword(e.target.value);
            setAlert("");
          }}
          onKeyDown={onKey}
        />
      </Field>
    </FormDialog>
  );
}
