// The two receipt-printer tickets of the recovery codes: the code handed to a member, and the
// printed log of what was done with a member's code. Layout only; printing is the caller's.
import { format } from "date-fns";
import { Doc, dottedRow } from "../printing/escposDoc";
import { DEFAULT_ESCPOS_PROFILE, lineCharsForWidth } from "../printing/escposTransport";
import { hasArabic, rasterBanner, rasterLine, rasterTwoCol } from "../printing/raster";
import {
  centered,
  dashedSep,
  solidSep,
  wrapText,
  type TicketContext,
} from "../printing/ticketHelpers";
import type { Translate } from "../i18n/translation";
import type { RecoveryAuditRow } from "./recoveryAuditApi";

export const TICKET_DATE_PATTERN = "dd/MM/yyyy HH:mm";
export const AUDIT_PRINT_LIMIT = 200;

/** The code banner: a ninth of the paper for the letters, 0.7 of that above and below. */
export function codeBannerMetrics(widthPx: number): { fontPx: number; padY: number } {
  const fontPx = Math.round(widthPx / 9);
  return { fontPx, padY: Math.round(0.7 * fontPx) };
}

function contextFor(widthPx: number): TicketContext {
  return {
    widthPx,
    lineChars: lineCharsForWidth(widthPx),
    profile: { ...DEFAULT_ESCPOS_PROFILE },
    config: {},
  };
}

async function row(
  doc: Doc,
  ctx: TicketContext,
  label: string,
  value: string,
  options: { bold?: boolean; fontPx?: number } = {},
): Promise<void> {
  if (hasArabic(label) || hasArabic(value)) {
    const fontPx = options.fontPx ?? 22;
    doc.push(await rasterTwoCol(value, label, ctx.widthPx, { fontPx, bold: options.bold }));
    return;
  }
  doc.bold(options.bold);
  doc.ln(dottedRow(label, value, ctx.lineChars));
  doc.bold(false);
}

async function wrappedCentred(
  doc: Doc,
  ctx: TicketContext,
  text: string,
  fontPx: number,
): Promise<void> {
  for (const line of wrapText(text, ctx.lineChars)) await centered(doc, ctx, line, { fontPx });
}

function finishTicket(doc: Doc): Uint8Array {
  doc.feed(4).cut();
  return doc.build();
}

export interface RecoveryTicketInput {
  code: string;
  memberName: string;
  restaurantName: string;
  /** Who printed it; empty prints the "unknown" text. */
  operatorName: string;
  /** The terminal's short per-run id; an empty one leaves its row out. */
  machine: string;
  widthPx: number;
  now: Date;
  t: Translate;
}

export async function buildRecoveryTicket(input: RecoveryTicketInput): Promise<Uint8Array> {
  const { t } = input;
  const ctx = contextFor(input.widthPx);
  const doc = new Doc({ codepage: "cp858" });
  doc.init();
  await centered(doc, ctx, input.restaurantName, { bold: true, fontPx: 26 });
  await centered(doc, ctx, t("staff.recovery_ticket_title", "PASSWORD RECOVERY CODE"), {
    bold: true,
    big: true,
    fontPx: 30,
  });
  solidSep(doc, ctx);
  doc.ln();
  await centered(doc, ctx, t("staff.recovery_keep_safe", "KEEP THIS CODE SAFE"), {
    bold: true,
    fontPx: 28,
  });
  doc.ln();
  const { fontPx, padY } = codeBannerMetrics(ctx.widthPx);
  doc.align(1);
  doc.push(await rasterBanner(input.code, ctx.widthPx, { fontPx, padY, mono: true }));
  doc.align(0);
  doc.ln();
  await centered(doc, ctx, input.memberName, { bold: true, fontPx: 24 });
  doc.ln();
  await wrappedCentred(
    doc,
    ctx,
    t(
      "staff.recovery_use_line",
      "Forgot your password? Tap “Forgot password?” on the sign-in screen.",
    ),
    22,
  );
  await wrappedCentred(
    doc,
    ctx,
    t("staff.recovery_share_line", "Never share this code. A manager can issue a new one."),
    22,
  );
  doc.ln();
  await centered(doc, ctx, `${t("staff.recovery_action_generate", "Generated")}:`, {
    fontPx: 22,
  });
  await centered(doc, ctx, format(input.now, TICKET_DATE_PATTERN), { bold: true, fontPx: 24 });
  doc.ln();
  solidSep(doc, ctx);
  await row(doc, ctx, t("staff.recovery_store", "Store"), input.restaurantName);
  if (input.machine) await row(doc, ctx, t("staff.recovery_machine", "Machine"), input.machine);
  await row(
    doc,
    ctx,
    t("common.user", "User"),
    input.operatorName || t("common.unknown", "Unknown"),
  );
  return finishTicket(doc);
}

export interface AuditLogInput {
  memberName: string;
  restaurantName: string;
  rows: readonly RecoveryAuditRow[];
  /** How many rows the data server holds for the member; more than printed adds the note. */
  totalRows: number;
  widthPx: number;
  now: Date;
  t: Translate;
}

export function auditActionText(t: Translate, action: string): string {
  return t(`staff.recovery_action_${action}`, action);
}

export function auditResultText(t: Translate, result: string): string {
  return t(`staff.recovery_result_${result}`, result);
}

function printableDate(text: string): string {
  const date = new Date(text.includes("T") ? text : text.replace(" ", "T"));
  return Number.isNaN(date.getTime()) ? text : format(date, TICKET_DATE_PATTERN);
}

export async function buildRecoveryAuditLog(input: AuditLogInput): Promise<Uint8Array> {
  const { t } = input;
  const ctx = contextFor(input.widthPx);
  const doc = new Doc({ codepage: "cp858" });
  doc.init();
  await centered(doc, ctx, input.restaurantName, { bold: true, fontPx: 26 });
  await centered(doc, ctx, t("staff.recovery_audit_title", "Recent recovery activity"), {
    bold: true,
    big: true,
    fontPx: 30,
  });
  const account = t("staff.recovery_audit_account", "Account");
  await centered(doc, ctx, `${account}: ${input.memberName}`, { bold: true, fontPx: 24 });
  solidSep(doc, ctx);
  await row(
    doc,
    ctx,
    t("staff.recovery_audit_printed", "Printed"),
    format(input.now, TICKET_DATE_PATTERN),
  );
  solidSep(doc, ctx);
  const rows = input.rows.slice(0, AUDIT_PRINT_LIMIT);
  for (let i = 0; i < rows.length; i++) {
    const entry = rows[i];
    if (i > 0) dashedSep(doc, ctx);
    const failed = entry.result !== "success";
    const result = auditResultText(t, entry.result);
    await row(doc, ctx, printableDate(entry.created), failed ? `! ${result}` : result, {
      bold: failed,
    });
    const action = auditActionText(t, entry.action);
    if (hasArabic(action)) {
      doc.push(await rasterLine(action, ctx.widthPx, { align: "right", bold: true, fontPx: 22 }));
    } else {
      doc.bold(true);
      for (const line of wrapText(action, ctx.lineChars)) doc.ln(line);
      doc.bold(false);
    }
    if (entry.actorName)
      await row(doc, ctx, t("staff.recovery_audit_actor", "Actor"), entry.actorName);
    await row(doc, ctx, account, entry.userName || input.memberName);
  }
  doc.ln();
  solidSep(doc, ctx);
  await centered(
    doc,
    ctx,
    t("staff.recovery_audit_total", "{{count}} record(s)", { count: rows.length }),
    { fontPx: 20 },
  );
  if (input.totalRows > rows.length) {
    await centered(
      doc,
      ctx,
      t("staff.recovery_audit_truncated", "Most recent {{count}} records only.", {
        count: rows.length,
      }),
      { fontPx: 20 },
    );
  }
  return finishTicket(doc);
}
