// The retail sale's ESC/POS receipt, and its print on this terminal's receipt printer.
import { Doc } from "../../printing/escposDoc";
import {
  lineCharsForWidth,
  resolveReceiptEscposTarget,
  sendEscPos,
  type EscposSettings,
} from "../../printing/escposTransport";
import { currencyFormatOf, formatAmount } from "../../format/currency";
import type { Translate } from "../../i18n/translation";
import { pb } from "../../shell/pb";
import { useSettingsStore } from "../../settings/useSettingsStore";
import type { CartLine, Tender } from "./useRetailTillStore";

export interface ReceiptData {
  businessName: string;
  saleNumber: string;
  date: Date;
  cashierName?: string;
  lines: CartLine[];
  subtotal: number;
  discount: number;
  tax: number;
  tip: number;
  total: number;
  tenders: Tender[];
  change: number;
  /** Above 1 the receipt says it is a reprint. */
  printOrdinal?: number;
}

/** Left and right text with blanks between, ending at the line's end; at least one blank. */
export function pairRow(left: string, right: string, width: number): string {
  const gap = width - left.length - right.length;
  if (gap >= 1) return left + " ".repeat(gap) + right;
  return `${left.slice(0, Math.max(0, width - right.length - 1))} ${right}`;
}

const METHOD_LABELS: Record<string, [string, string]> = {
  cash: ["erp.receipt.method.cash", "Cash"],
  card: ["erp.receipt.method.card", "Card"],
  ewallet: ["erp.receipt.method.ewallet", "Mobile"],
};

export function buildRetailReceipt(
  data: ReceiptData,
  width: number,
  money: (n: number) => string,
  t: Translate,
): Uint8Array {
  const doc = new Doc();
  const row = (l: string, r: string) => doc.ln(pairRow(l, r, width));
  const rule = () => doc.ln("-".repeat(width));
  doc.init().align(1).bold(true).size(true).ln(data.businessName).size(false).bold(false);
  if ((data.printOrdinal ?? 1) > 1)
    doc
      .reverse(true)
      .ln(t("erp.receipt.reprint", "REPRINT #{{n}}", { n: data.printOrdinal! }))
      .reverse(false);
  doc.align(0).ln();
  row(t("erp.receipt.sale", "Sale"), data.saleNumber);
  row(t("erp.receipt.date", "Date"), data.date.toLocaleString());
  if (data.cashierName) row(t("erp.receipt.cashier", "Cashier"), data.cashierName);
  rule();
  for (const line of data.lines) {
    doc.ln(line.productName);
    let qty = `  ${line.qty} x ${money(line.unitPrice)}`;
    if (line.packQty > 1)
      qty += ` (${t("erp.receipt.pack_of", "pack of {{qty}}", { qty: line.packQty })})`;
    row(qty, money(line.unitPrice * line.qty));
  }
  rule();
  row(t("erp.receipt.subtotal", "Subtotal"), money(data.subtotal));
  if (data.discount > 0) row(t("erp.receipt.discount", "Discount"), `-${money(data.discount)}`);
  if (data.tax > 0) row(t("erp.receipt.tax", "Tax"), money(data.tax));
  if (data.tip > 0) row(t("erp.receipt.tip", "Tip"), money(data.tip));
  doc.size(true).bold(true);
  doc.ln(pairRow(t("erp.receipt.total", "TOTAL"), money(data.total), Math.floor(width / 2)));
  doc.size(false).bold(false).ln();
  for (const tender of data.tenders) {
    const [key, fallback] = METHOD_LABELS[tender.method] ?? [tender.method, tender.method];
    row(t(key, fallback), money(tender.amount));
  }
  if (data.change > 0) {
    doc.bold(true);
    row(t("erp.receipt.change", "Change"), money(data.change));
    doc.bold(false);
  }
  doc.ln().align(1);
  const code = data.saleNumber.replace(/[^\x20-\x7e]/g, "");
  if (code) {
    try {
      doc.barcode(code, { type: "code128", height: 60, moduleWidth: 2, hriPosition: 2 }).ln();
    } catch {
      doc.ln(code);
    }
  }
  doc.ln().ln(t("erp.receipt.footer", "Thank you")).feed(4).cut();
  return doc.build();
}

/**
 * Prints on this terminal's receipt printer when it has one, then counts the print on the sale.
 * Print and count failures are left silent: the sale stands either way.
 */
export async function printRetailReceipt(saleId: string, data: ReceiptData, t: Translate) {
  const settings = useSettingsStore.getState();
  const target = resolveReceiptEscposTarget(settings as unknown as EscposSettings);
  if (!target) return;
  const format = currencyFormatOf(settings);
  const bytes = buildRetailReceipt(
    data,
    lineCharsForWidth(target.widthPx),
    (n) => formatAmount(n, 2, format),
    t,
  );
  try {
    await sendEscPos(bytes, target, {
      settings: {
        escposTimeoutMs: settings.escposTimeoutMs,
        escposRetries: settings.escposRetries,
      },
    });
    await pb.collection("erp_sales").update(saleId, { print_count: 1 });
  } catch {
    // Ignored on purpose.
  }
}
