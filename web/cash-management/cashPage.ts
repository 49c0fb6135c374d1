// What the cash screen computes: directions, badges, the running balance, the filter label, the
// transfer checks, the CSV and the printout. No React here.
import { format } from "date-fns";
import type { CashMovement, MovementsSummary } from "../cash/cashRegistersApi";
import type { MovementFilter } from "../cash/movementFilter";
import { csvRow } from "../format/csv";
import { readNumberEntry } from "../ui/numberEntry";

export type Translate = (
  key: string,
  fallback: string,
  vars?: Record<string, string | number>,
) => string;

/** A movement comes in for a register when it is money in, or a transfer to it. */
export function isIncoming(m: CashMovement, registerId: string): boolean {
  if (m.type === "encaissement") return true;
  return m.type === "transfert" && m.transferRegisterId === registerId;
}

interface OperationLook {
  badge: string;
  colour: string;
  labelKey: string;
  label: string;
}

// The badges are the same French words in every language; the labels are translated.
const OPERATIONS: Record<string, OperationLook> = {
  sale: {
    badge: "Vente",
    colour: "bg-blue-100 text-blue-700",
    labelKey: "cash.filters.op_sale",
    label: "Sale",
  },
  payment: {
    badge: "Paiement",
    colour: "bg-green-100 text-green-700",
    labelKey: "cash.filters.op_supplier",
    label: "Supplier Payment",
  },
  refund: {
    badge: "Remboursement",
    colour: "bg-orange-100 text-orange-700",
    labelKey: "cash.filters.op_refund",
    label: "Refund",
  },
  expense: {
    badge: "Dépense",
    colour: "bg-red-100 text-red-700",
    labelKey: "cash.filters.op_expense",
    label: "Operating Expense",
  },
  manual_in: {
    badge: "Entrée",
    colour: "bg-emerald-100 text-emerald-700",
    labelKey: "cash.filters.op_cash_in",
    label: "Cash In",
  },
  manual_out: {
    badge: "Sortie",
    colour: "bg-rose-100 text-rose-700",
    labelKey: "cash.filters.op_cash_out",
    label: "Cash Out",
  },
  transfer_in: {
    badge: "Transfert In",
    colour: "bg-purple-100 text-purple-700",
    labelKey: "cash.filters.op_transfer",
    label: "Transfer",
  },
  transfer_out: {
    badge: "Transfert Out",
    colour: "bg-indigo-100 text-indigo-700",
    labelKey: "cash.filters.op_transfer",
    label: "Transfer",
  },
  transfer: {
    badge: "Transfert",
    colour: "bg-purple-100 text-purple-700",
    labelKey: "cash.filters.op_transfer",
    label: "Transfer",
  },
};

export function operationBadge(
  m: CashMovement,
  registerId: string,
): { text: string; colour: string } {
  if (m.type === "transfert") {
    const kind = isIncoming(m, registerId) ? OPERATIONS.transfer_in : OPERATIONS.transfer_out;
    return { text: kind.badge, colour: kind.colour };
  }
  const look = OPERATIONS[m.operationType] ?? OPERATIONS.manual_in;
  return { text: look.badge, colour: look.colour };
}

export function operationLabel(kind: string, t: Translate): string {
  const look = OPERATIONS[kind];
  return look ? t(look.labelKey, look.label) : kind;
}

export const TRANSFER_KINDS_SHOWN = ["transfer_in", "transfer_out", "transfer"];

/**
 * Whether the page offers to delete a movement, as the data server allows it: a transfer, or a
 * cash in or out a member recorded. Sales, refunds, payments, expenses and whatever else the
 * system wrote change only with what they mirror, so their delete is never offered.
 */
export function deletableByHand(m: CashMovement): boolean {
  if (m.type === "transfert" || TRANSFER_KINDS_SHOWN.includes(m.operationType)) return true;
  return (
    !m.isSystemGenerated && (m.operationType === "manual_in" || m.operationType === "manual_out")
  );
}

/** The balance column shows only in date order, newest first, with no direction, operation or method. */
export function showsRunningBalance(sort: string, filter: MovementFilter): boolean {
  return (
    sort === "-created" &&
    (filter.direction ?? "all") === "all" &&
    (filter.operation ?? "all") === "all" &&
    (filter.method ?? "all") === "all"
  );
}

/**
 * The register's balance just after each movement, from the balance at the top down. The balance
 * is the drawer's cash: a card or app movement leaves it where it was.
 */
export function runningBalances(
  rows: readonly CashMovement[],
  registerId: string,
  top: number,
): number[] {
  let current = top;
  return rows.map((m) => {
    const after = current;
    const cash = !m.paymentMethod || m.paymentMethod === "cash";
    if (cash) current = isIncoming(m, registerId) ? current - m.amount : current + m.amount;
    return Math.round(after * 100) / 100;
  });
}

export function filterLabel(filter: MovementFilter, t: Translate): string {
  const parts: string[] = [];
  const day = (d: Date | string) => format(new Date(d), "dd/MM");
  if (filter.from)
    parts.push(filter.to ? `${day(filter.from)}–${day(filter.to)}` : day(filter.from));
  if (filter.direction === "in") parts.push(t("cash.filters.dir_in", "Cash In"));
  if (filter.direction === "out") parts.push(t("cash.filters.dir_out", "Cash Out"));
  if (filter.operation && filter.operation !== "all")
    parts.push(operationLabel(filter.operation, t));
  const methods: Record<string, [string, string]> = {
    cash: ["cash.filters.method_cash", "Cash"],
    card: ["cash.filters.method_card", "Card"],
    ewallet: ["cash.filters.method_ewallet", "eWallet"],
  };
  if (filter.method && methods[filter.method]) parts.push(t(...methods[filter.method]));
  return parts.join(" · ");
}

/** The part of a transfer's description that the user typed. */
export function typedDescription(description: string): string {
  let text = description;
  for (const mark of [" → ", " ← ", " | "]) {
    const at = text.indexOf(mark);
    if (at >= 0) text = text.slice(0, at);
  }
  return text.trim();
}

export interface TransferDraft {
  fromRegisterId: string;
  toRegisterId: string;
  amount: string;
  description: string;
}

/**
 * The first failing check of a transfer, as its message key and English text, or null. A transfer
 * past the source's balance is no fault here: the data server asks about it with its own figures.
 */
export function transferProblem(draft: TransferDraft): [key: string, text: string] | null {
  if (!draft.fromRegisterId || !draft.toRegisterId)
    return ["register.error_select_both_registers", "Please select both registers"];
  if (draft.fromRegisterId === draft.toRegisterId)
    return [
      "register.error_registers_must_be_different",
      "Source and destination registers must be different",
    ];
  const reading = readNumberEntry(draft.amount, { decimals: 2, positive: true });
  if (!reading.ok) return ["register.error_invalid_amount", "Please enter a valid amount"];
  if (!draft.description.trim())
    return ["register.error_description_required", "Please enter a description"];
  return null;
}

/** A transfer row opened for editing: its source and destination seen from the row. */
export function transferDraftOf(m: CashMovement): TransferDraft {
  const outgoing = m.operationType === "transfer_out" || m.operationType === "transfer";
  return {
    fromRegisterId: outgoing ? m.registerId : m.transferRegisterId,
    toRegisterId: outgoing ? m.transferRegisterId : m.registerId,
    amount: String(m.amount),
    description: typedDescription(m.description),
  };
}

export function movementReference(m: CashMovement): string {
  return m.relatedInvoiceRef || m.relatedOrderId;
}

const HEADER = ["Date", "Direction", "Operation", "Amount", "Description", "Reference", "Register"];

/** The register's movements as CSV: every cell quoted, LF line ends, no byte-order mark. */
export function movementsCsv(
  rows: readonly CashMovement[],
  registerId: string,
  registerName: string,
  summary: MovementsSummary | null,
  dateTime: (value: string) => string,
): string {
  const lines = [csvRow(HEADER)];
  for (const m of rows) {
    const incoming = isIncoming(m, registerId);
    lines.push(
      csvRow([
        dateTime(m.createdAt),
        incoming ? "IN" : "OUT",
        m.operationType,
        incoming ? String(m.amount) : `-${m.amount}`,
        m.description,
        movementReference(m),
        registerName,
      ]),
    );
  }
  lines.push("");
  if (summary) {
    const total = (label: string, value: string) => csvRow(["", "", label, value, "", "", ""]);
    lines.push(total("TOTAL IN", String(summary.totalIn)));
    lines.push(total("TOTAL OUT", `-${summary.totalOut}`));
    lines.push(total("NET", String(summary.net)));
  }
  return lines.join("\n");
}

export const movementsCsvName = (registerName: string, now = new Date()) =>
  `transactions-${registerName || "register"}-${format(now, "yyyyMMdd")}.csv`;

/**
 * Who may create, edit and delete registers: the data server's rule on `cash_registers` asks
 * for one of these rights, so the screen offers its register buttons only to their holders.
 */
export const REGISTER_WRITE_RIGHTS = ["cash.transaction.create", "settings.manage"] as const;

/** The reference badge of a row: the invoice, else "#" and the end of the order's id. */
export function shownReference(m: CashMovement): string {
  return m.relatedInvoiceRef || (m.relatedOrderId ? `#${m.relatedOrderId.slice(-6)}` : "");
}
