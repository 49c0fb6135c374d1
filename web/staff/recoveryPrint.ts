// Printing the recovery tickets on the terminal's receipt printer.
import { sendEscPos, type EscposTarget, type SendOptions } from "../printing/escposTransport";
import type { Notify } from "../shell/access/toast";
import { messageOf } from "../shell/errorMessage";
import type { Translate } from "../i18n/translation";
import { recoveryAuditApi, type RecoveryAuditRow } from "./recoveryAuditApi";
import { AUDIT_PRINT_LIMIT, buildRecoveryAuditLog, buildRecoveryTicket } from "./recoveryTickets";

/** What a print needs from the terminal: its receipt printer and the restaurant's name. */
export interface RecoveryPrintSetup {
  target: EscposTarget | null;
  restaurantName: string;
  sendSettings?: SendOptions["settings"];
}

export interface RecoveryPrintDeps {
  t: Translate;
  notify: Notify;
  operatorName: string;
  machine: string;
  send?: (bytes: Uint8Array, target: EscposTarget, options: SendOptions) => Promise<void>;
  now?: () => Date;
}

function showFailure(deps: RecoveryPrintDeps, error: unknown): void {
  deps.notify({
    title: deps.t("common.error", "Error"),
    description: messageOf(error),
    destructive: true,
  });
}

/** Builds a ticket for the terminal's printer and sends it; failures are shown, never raised. */
async function printTicket(
  setup: RecoveryPrintSetup,
  deps: RecoveryPrintDeps,
  build: (widthPx: number, now: Date) => Promise<Uint8Array>,
): Promise<boolean> {
  if (!setup.target) {
    deps.notify({
      title: deps.t("printing.no_printer", "No receipt printer configured"),
      destructive: true,
    });
    return false;
  }
  try {
    const bytes = await build(setup.target.widthPx, (deps.now ?? (() => new Date()))());
    await (deps.send ?? sendEscPos)(bytes, setup.target, { settings: setup.sendSettings });
    return true;
  } catch (error) {
    showFailure(deps, error);
    return false;
  }
}

/** Prints the code ticket; answers whether the printer took it. */
export function printRecoveryTicket(
  code: string,
  memberName: string,
  setup: RecoveryPrintSetup,
  deps: RecoveryPrintDeps,
): Promise<boolean> {
  return printTicket(setup, deps, (widthPx, now) =>
    buildRecoveryTicket({
      code,
      memberName,
      restaurantName: setup.restaurantName,
      operatorName: deps.operatorName,
      machine: deps.machine,
      widthPx,
      now,
      t: deps.t,
    }),
  );
}

export type AuditLoader = (
  userId: string,
  perPage: number,
) => Promise<{ rows: RecoveryAuditRow[]; totalRows: number }>;

let auditPrintRunning = false;

/** Prints up to the 200 newest audit rows of a member; one such print at a time. */
export async function printRecoveryAuditLog(
  member: { id: string; name: string },
  setup: RecoveryPrintSetup,
  deps: RecoveryPrintDeps,
  load: AuditLoader = recoveryAuditApi.listForMember,
): Promise<boolean> {
  if (auditPrintRunning) return false;
  auditPrintRunning = true;
  try {
    let page: { rows: RecoveryAuditRow[]; totalRows: number };
    try {
      page = await load(member.id, AUDIT_PRINT_LIMIT);
    } catch (error) {
      showFailure(deps, error);
      return false;
    }
    if (page.rows.length === 0) {
      deps.notify({ title: deps.t("staff.recovery_audit_empty", "No activity yet.") });
      return false;
    }
    return await printTicket(setup, deps, (widthPx, now) =>
      buildRecoveryAuditLog({
        memberName: member.name,
        restaurantName: setup.restaurantName,
        rows: page.rows,
        totalRows: page.totalRows,
        widthPx,
        now,
        t: deps.t,
      }),
    );
  } finally {
    auditPrintRunning = false;
  }
}
