import { describe, expect, it } from "vitest";
import type { LedgerEntry } from "./stockMath";
import { statementHtml } from "./supplierStatement";

describe("the HTML statement", () => {
  it("escapes every typed text and marks cancelled entries", () => {
    const entry = {
      id: "r1",
      kind: "receipt",
      date: "2026-01-05T12:00:00.000Z",
      debit: 0,
      credit: 0,
      cancelled: true,
      reference: `<b>"x" & 'y'</b>`,
      note: "",
      userId: "u1",
      registerId: "",
      method: "",
      balance: 12.5,
    } as LedgerEntry;
    const html = statementHtml({
      rtl: true,
      supplierName: "Ben <Ali>",
      title: "Financial History",
      filters: { label: "Filters", value: "2026-01-05" },
      user: { label: "User", value: "Sam & co" },
      balance: { label: "Outstanding Balance", value: "12.50" },
      entries: [entry],
      names: {
        user: () => "<script>",
        register: () => "",
        method: () => "",
        kind: () => "Purchase",
        cancelled: "Cancelled",
      },
    });
    expect(html).toContain('dir="rtl"');
    expect(html).toContain("<h2>Ben &lt;Ali&gt; — Financial History</h2>");
    expect(html).toContain(
      "<td>Purchase — &lt;b&gt;&quot;x&quot; &amp; &#39;y&#39;&lt;/b&gt; (Cancelled)</td>",
    );
    expect(html).toContain(
      "<td>&lt;script&gt;</td><td>—</td><td>—</td><td></td><td></td><td>12.50</td>",
    );
    expect(html).toContain("<p>Filters: 2026-01-05</p><p>User: Sam &amp; co</p>");
    expect(html).not.toMatch(/<script>|<b>"/);
  });
});
