// What the statement and single-event tickets share: the caller's printing context, the
// ticket context of a target, two-column lines and the send.
import { useSettingsStore } from "../../settings/useSettingsStore";
import { messageOf } from "../../shell/errorMessage";
import type { Translate } from "../../i18n/translation";
import type { ToastOptions } from "../../shell/providers/toast";
import { dottedRow, type Doc } from "../../printing/escposDoc";
import {
  deviceEscposSettings,
  printerKeyForTarget,
  resolveEscposProfile,
  sendEscPos,
  type EscposTarget,
} from "../../printing/escposTransport";
import type { PrintConfig } from "../../printing/printConfig";
import { hasArabic, rasterTwoCol } from "../../printing/raster";
import { centered, type TicketContext } from "../../printing/ticketHelpers";

/** Passed by every caller: translation, money and toasts of the calling page. */
export interface PrintContext {
  t: Translate;
  fmt: (amount: unknown) => string;
  toast: (options: ToastOptions) => void;
}

/** The ticket context of a target, with the restaurant's details from the settings. */
export function ticketContextFor(
  target: EscposTarget,
  lineChars: number,
  config: Partial<PrintConfig> = {},
): TicketContext {
  const settings = useSettingsStore.getState();
  const info = settings.restaurantInfo;
  return {
    widthPx: target.widthPx,
    lineChars,
    profile: resolveEscposProfile(printerKeyForTarget(target)),
    config,
    invoiceSettings: settings.invoiceSettings,
    name: info?.name,
    address: info?.address,
    phone: info?.phone,
    logoUrl: typeof info?.logoUrl === "string" ? info.logoUrl : null,
    currencySymbol: settings.currencySymbol ?? "",
  };
}

/** Label and value on one dotted line; Arabic as one picture, the value at the left. */
export async function twoCol(
  doc: Doc,
  ctx: TicketContext,
  label: string,
  value: string,
  bold = false,
): Promise<void> {
  if (hasArabic(label) || hasArabic(value)) {
    doc.push(await rasterTwoCol(value, label, ctx.widthPx, { fontPx: 24, bold }));
    return;
  }
  doc.bold(bold);
  doc.ln(dottedRow(label, value, ctx.lineChars));
  doc.bold(false);
}

/** A line feed, the title centred in bold, a rule. */
export async function section(doc: Doc, ctx: TicketContext, title: string): Promise<void> {
  doc.ln();
  await centered(doc, ctx, title, { bold: true, fontPx: 26 });
  rule(doc, ctx);
}

export function rule(doc: Doc, ctx: TicketContext): void {
  doc.ln("-".repeat(ctx.lineChars));
}

export async function send(bytes: Uint8Array, target: EscposTarget): Promise<void> {
  const { escposTimeoutMs, escposRetries } = deviceEscposSettings();
  await sendEscPos(bytes, target, { settings: { escposTimeoutMs, escposRetries } });
}

/** Print operations never raise to the page: a failure ends in the "Error" toast. */
export async function reported(ctx: PrintContext, job: () => Promise<void>): Promise<void> {
  try {
    await job();
  } catch (error) {
    console.error("[Statements] print failed:", error);
    ctx.toast({
      title: ctx.t("common.error", "Error"),
      description: messageOf(error, ctx.t("common.error_occurred", "An error occurred")),
      variant: "destructive",
    });
  }
}
