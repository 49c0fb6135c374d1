import { Copy, Eye, EyeOff, KeyRound, Printer } from "lucide-react";
import { useEffect, useState } from "react";
import { recoveryApi } from "../shell/access/recoveryApi";
import type { StaffUser } from "../shell/access/usersApi";
import { DATE_AND_TIME, useFormatters } from "../format";
import { useTranslation } from "../i18n/translation";
import { Badge, Button, cn, Input } from "../ui";
import { Notice } from "./Notice";
import { notify } from "./notify";
import { currentPrintDeps, currentPrintSetup } from "./printSetup";
import { copyText, printAndLog, RecoveryStepUpDialog } from "./RecoveryCodeDialogs";
import { recoveryAuditApi, type RecoveryAuditRow } from "./recoveryAuditApi";
import { printRecoveryAuditLog } from "./recoveryPrint";
import { auditActionText, auditResultText } from "./recoveryTickets";
import { reloadStores } from "../shell/sync/storeLoads";

export const CODE_MASK = "••••-••••-••••";
const SECTION_ROWS = 5;
const STEP_UP_ERRORS = new Set(["step_up_failed", "step_up_required"]);

type FormatDate = (value: unknown, options?: Intl.DateTimeFormatOptions) => string;

/** A stored date in the reader's language (the date alone, or with its time); the text as it is when no date. */
function shownDate(text: string | undefined, formatDate: FormatDate, withTime = true): string {
  if (!text) return "";
  return formatDate(
    text.includes("T") ? text : text.replace(" ", "T"),
    withTime ? DATE_AND_TIME : undefined,
  );
}

/**
 * The member dialog's recovery-code section. It stays mounted while the dialog is open, so a
 * code just made survives a switch to another section and is gone once the dialog closes.
 */
export function RecoverySection({ member, visible }: { member: StaffUser; visible: boolean }) {
  const { t } = useTranslation();
  const { formatDate } = useFormatters();
  const [code, setCode] = useState("");
  const [revealed, setRevealed] = useState(false);
  const [setAt, setSetAt] = useState(member.recoveryCodeSetAt ?? "");
  const [rows, setRows] = useState<RecoveryAuditRow[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [stepUpOpen, setStepUpOpen] = useState(false);
  const [printingLog, setPrintingLog] = useState(false);
  const hasCode = Boolean(setAt);

  useEffect(() => {
    if (!visible || loaded) return;
    setLoaded(true);
    recoveryAuditApi
      .listForMember(member.id, SECTION_ROWS)
      .then((page) => setRows(page.rows))
      .catch(() => setRows([]));
  }, [visible, loaded, member.id]);

  const reveal = () => {
    if (!revealed) recoveryApi.logAction(member.id, "view");
    setRevealed(!revealed);
  };

  const copy = async () => {
    try {
      await copyText(code);
      recoveryApi.logAction(member.id, "copy");
      notify({ title: t("staff.recovery_copied", "Copied") });
    } catch (error) {
      console.warn("[RecoverySection] copy failed:", error);
    }
  };

  const generate = async (password: string): Promise<string | null> => {
    const answer = await recoveryApi.generate(member.id, password);
    if (!answer.ok || !("code" in answer) || !answer.code) {
      const error = "error" in answer ? answer.error : "";
      return STEP_UP_ERRORS.has(error)
        ? t(
            "staff.recovery_step_up_failed",
            "Wrong password — enter YOUR login password to confirm.",
          )
        : t("staff.recovery_generate_failed", "Could not generate the recovery code.");
    }
    setStepUpOpen(false);
    setCode(answer.code);
    setRevealed(true);
    setSetAt(answer.setAt);
    void printAndLog(member.id, answer.code, member.name, t);
    reloadStores("users");
    setLoaded(false);
    notify({
      title: t("staff.success", "Success"),
      description: t("staff.recovery_generated", "Recovery code generated."),
    });
    return null;
  };

  const printLog = async () => {
    setPrintingLog(true);
    await printRecoveryAuditLog(member, currentPrintSetup(), currentPrintDeps(t));
    setPrintingLog(false);
  };

  const codeAction = (label: string) => ({
    variant: "outline" as const,
    size: "icon" as const,
    disabled: !code,
    title: label,
    "aria-label": label,
  });

  return (
    <div
      className={cn("flex flex-col gap-4", !visible && "hidden")}
      hidden={!visible}
      data-testid="security-section"
    >
      <div className="flex items-start gap-3">
        <KeyRound className="mt-0.5 size-5 shrink-0 text-brand" aria-hidden="true" />
        <div className="flex min-w-0 flex-1 flex-col gap-0.5">
          <h4 className="font-semibold">
            {t("staff.recovery_code_title", "Password Recovery Code")}
          </h4>
          <p className="text-sm text-muted-foreground">
            {t(
              "staff.recovery_code_help",
              "A member who forgets the password resets it on the sign-in screen with this code.",
            )}
          </p>
        </div>
        <Badge variant={hasCode ? "success" : "secondary"} data-testid="recovery-set-badge">
          {hasCode
            ? t("staff.recovery_code_set_on", "Set on {{date}}", {
                date: shownDate(setAt, formatDate),
              })
            : t("staff.recovery_code_not_set", "No recovery code yet")}
        </Badge>
      </div>
      {member.recoveryCodeRegeneratedBy && member.recoveryCodeRegeneratedAt ? (
        <p className="text-sm text-muted-foreground">
          {t("staff.recovery_regenerated_by", "regenerated by {{name}} on {{date}}", {
            name: member.recoveryCodeRegeneratedBy,
            date: shownDate(member.recoveryCodeRegeneratedAt, formatDate, false),
          })}
        </p>
      ) : null}
      <div className="flex items-center gap-2">
        <Input
          className="font-mono tracking-widest"
          readOnly
          aria-label={t("staff.recovery_code_title", "Password Recovery Code")}
          value={code && revealed ? code : CODE_MASK}
          data-testid="held-code"
        />
        <Button {...codeAction(t("staff.recovery_show", "Show code"))} onClick={reveal}>
          {revealed ? (
            <EyeOff className="size-4" aria-hidden="true" />
          ) : (
            <Eye className="size-4" aria-hidden="true" />
          )}
        </Button>
        <Button {...codeAction(t("staff.recovery_copy", "Copy code"))} onClick={() => void copy()}>
          <Copy className="size-4" aria-hidden="true" />
        </Button>
        <Button
          {...codeAction(t("staff.recovery_print", "Print code"))}
          onClick={() => void printAndLog(member.id, code, member.name, t)}
        >
          <Printer className="size-4" aria-hidden="true" />
        </Button>
      </div>
      {hasCode && !code ? (
        <p className="text-sm text-muted-foreground" data-testid="hidden-hint">
          {t(
            "staff.recovery_hidden_hint",
            "The code is never shown again. Generate a new one if the member lost it.",
          )}
        </p>
      ) : null}
      <Button
        className="self-start"
        data-testid="recovery-generate"
        variant={hasCode ? "destructive" : "default"}
        onClick={() => setStepUpOpen(true)}
      >
        {hasCode
          ? t("staff.recovery_regenerate", "Regenerate & Print")
          : t("staff.recovery_generate", "Generate & Print")}
      </Button>
      <Notice>
        {t(
          "staff.recovery_bootstrap_note",
          "Every new member receives a code when created. Codes work offline, on this network only.",
        )}
      </Notice>
      <div className="flex flex-col gap-2 border-t pt-4">
        <div className="flex items-center justify-between gap-3">
          <strong className="text-sm font-semibold">
            {t("staff.recovery_audit_title", "Recent recovery activity")}
          </strong>
          <Button
            variant="link"
            size="sm"
            disabled={rows.length === 0 || printingLog}
            onClick={() => void printLog()}
          >
            {t("staff.recovery_audit_print", "Print log")}
          </Button>
        </div>
        {rows.length === 0 ? (
          <p className="text-sm text-muted-foreground">
            {t("staff.recovery_audit_empty", "No activity yet.")}
          </p>
        ) : (
          <ul className="flex flex-col divide-y text-xs">
            {rows.map((row) => (
              <li key={row.id} className="flex flex-wrap items-center gap-x-3 gap-y-1 py-2">
                <span className="text-muted-foreground">{shownDate(row.created, formatDate)}</span>
                <span>{auditActionText(t, row.action)}</span>
                {row.actorName ? (
                  <span>{t("staff.recovery_by", "by {{name}}", { name: row.actorName })}</span>
                ) : null}
                <Badge
                  className="ms-auto"
                  variant={row.result === "success" ? "success" : "destructive"}
                >
                  {auditResultText(t, row.result)}
                </Badge>
              </li>
            ))}
          </ul>
        )}
      </div>
      <RecoveryStepUpDialog
        open={stepUpOpen}
        hasCode={hasCode}
        onCancel={() => setStepUpOpen(false)}
        onConfirm={generate}
      />
    </div>
  );
}
