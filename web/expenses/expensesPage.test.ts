import { describe, expect, it } from "vitest";
import type { Expense } from "./expensesApi";
import { entryLine, fieldChanges, historyEntries, type AuditContext } from "./expenseHistory";
import {
  activeQuickRange,
  expensesCsv,
  expenseTime,
  formAmount,
  emptyForm,
  quickRange,
} from "./expensesPage";

const ctx: AuditContext = {
  t: (_key, fallback, vars) =>
    Object.entries(vars ?? {}).reduce((s, [k, v]) => s.split(`{{${k}}}`).join(String(v)), fallback),
  fmt: (n) => `$${Number(n).toFixed(2)}`,
  registerName: (id) => ({ A: "Front" })[id],
  categoryName: () => undefined,
};

const expense = (fields: Partial<Expense>): Expense => ({
  id: "e1",
  categoryId: "c1",
  categoryName: "",
  amount: 12.5,
  description: 'Gas "bottle"',
  date: "2026-03-05T09:30:00.000Z",
  paymentMethod: "cash",
  reference: "",
  note: "=SUM(A1)",
  sourceId: "A",
  createdBy: "Ann",
  receipt: "",
  receiptUrl: "",
  receiptThumbUrl: "",
  receiptIsPdf: false,
  isEdited: false,
  lastEditedAt: "",
  lastEditedBy: "",
  createdAt: undefined,
  updatedAt: undefined,
  ...fields,
});

describe("expense form", () => {
  it.each([
    ["0", null],
    ["-5", null],
    ["abc", null],
    ["", null],
    ["12,5", 12.5],
    ["1o0", null],
    ["0x10", null],
    ["1e3", null],
  ])("amount %j saves as %j", (amount, saved) => {
    expect(formAmount({ ...emptyForm(), amount })).toBe(saved);
  });

  it("puts the chosen time on the chosen day, midnight without one", () => {
    expect(expenseTime(new Date(2026, 2, 5, 17, 44, 12), "08:15")).toEqual(
      new Date(2026, 2, 5, 8, 15),
    );
    expect(expenseTime(new Date(2026, 2, 5, 17, 44, 12), "")).toEqual(new Date(2026, 2, 5));
  });

  it("highlights the quick range chosen by hand", () => {
    const now = new Date(2026, 2, 20, 15);
    const week = { from: new Date(2026, 2, 14), to: new Date(2026, 2, 20, 10) };
    expect(activeQuickRange(week, now)).toBe("last_7_days");
    expect(quickRange("last_month", now).from).toEqual(new Date(2026, 1, 1));
    expect(activeQuickRange({ from: new Date(2026, 1, 19), to: now }, now)).toBeNull();
  });
});

describe("expense export", () => {
  it("writes the BOM, CRLF lines and quoted cells, guarding formula cells", () => {
    const csv = expensesCsv(
      [expense({})],
      () => "Utilities",
      () => "Front",
    );
    const when = new Date("2026-03-05T09:30:00.000Z");
    const pad = (n: number) => String(n).padStart(2, "0");
    const local = `${when.getFullYear()}-${pad(when.getMonth() + 1)}-${pad(when.getDate())} ${pad(when.getHours())}:${pad(when.getMinutes())}`;
    expect(csv).toBe(
      "\uFEFF" +
        '"Date","Description","Category","Amount","Register","Method","Employee","Note"\r\n' +
        `"${local}","Gas ""bottle""","Utilities","12.5","Front","cash","Ann","'=SUM(A1)"`,
    );
    expect(
      expensesCsv(
        [],
        () => "",
        () => "",
      ),
    ).toBe('\uFEFF"Date","Description","Category","Amount","Register","Method","Employee","Note"');
  });
});

describe("expense history", () => {
  it("shows one Created entry without audit rows", () => {
    const [entry] = historyEntries(
      [],
      { id: "e1", createdBy: "Ann", createdAt: "2026-03-05" },
      ctx,
    );
    expect(entry).toMatchObject({ actionLabel: "Created", actor: "Ann", changes: [] });
  });

  it("lists two changes, then how many more", () => {
    const before = { amount: 40, source_id: "A", note: "", category: "gone-category-id" };
    const after = { amount: 55, source_id: "B", note: "x", category: "gone-category-id" };
    const changes = fieldChanges(before, after, ctx);
    expect(changes.map((c) => [c.label, c.from, c.to])).toEqual([
      ["Amount", "$40.00", "$55.00"],
      ["Cash Register", "Front", "Deleted register (B)"],
      ["Description", "(empty)", "x"],
    ]);
    const [entry] = historyEntries(
      [
        {
          id: "r1",
          expenseId: "e1",
          actionType: "expense_edited",
          actorName: "Bo",
          summary: "",
          created: "",
          before,
          snapshot: after,
        },
      ],
      { id: "e1", createdBy: "Ann" },
      ctx,
    );
    expect(entryLine(entry, ctx)).toBe(
      "Amount: $40.00 → $55.00, Cash Register: Front → Deleted register (B)  +1 more",
    );
  });
});
