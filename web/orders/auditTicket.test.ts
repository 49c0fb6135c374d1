import { describe, expect, it } from "vitest";
import { decodeEscPos, printedTexts } from "../printing/testing/escposDecoder";
import { buildAuditTicket, type AuditTicketRow } from "./auditTicket";

const options = {
  restaurant: { name: "Chez Nadia", address: "1 Rue Didouche", phone: "021 00 00", logoUrl: "" },
  orderLabel: "260305#0001",
  filterLabel: "Payment Edited  ·  Ana",
  widthPx: 576,
  userName: "Karim",
  now: "Mar 5, 2026 10:00",
  fmt: (n: number) => `${n.toFixed(2)} DA`,
  texts: {
    title: "Audit History",
    orderId: "Order ID",
    empty: "No audit history for this order yet.",
    user: "User",
    entries: "Entries",
    commonUser: "User",
    unknown: "Unknown",
    truncated: (shown: number, total: number) => `Showing first ${shown} of ${total}`,
  },
};

describe("the audit ticket", () => {
  it("prints 400 of 450 entries and counts all of them", async () => {
    const rows: AuditTicketRow[] = Array.from({ length: 450 }, (_, i) => ({
      actionLabel: "Payment Edited",
      date: "03/05 10:00",
      details: [`Entry ${i}`],
      actorName: "Ana",
      financialDelta: i === 0 ? 20 : 0,
    }));
    const texts = printedTexts(decodeEscPos(await buildAuditTicket(rows, options)));
    expect(texts.filter((t) => t.startsWith("Entry "))).toHaveLength(400);
    expect(texts).toContain("Entry 399");
    expect(texts).not.toContain("Entry 400");
    expect(texts).toContain("Showing first 400 of 450");
    expect(texts).toContain("Entries: 450");
    expect(texts).toContain("User: Ana  ·  +20.00 DA");
    expect(texts.some((t) => /^Payment Edited \.+ 03\/05 10:00$/.test(t))).toBe(true);
    expect(texts).toContain("Order ID #260305#0001");
  });

  it("says so when there is nothing and names the printer's user", async () => {
    const texts = printedTexts(
      decodeEscPos(await buildAuditTicket([], { ...options, userName: "" })),
    );
    expect(texts).toContain("No audit history for this order yet.");
    expect(texts).toContain("User: Unknown");
    expect(texts).toContain("Entries: 0");
  });
});
