import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it, vi } from "vitest";
import type { CashMovement } from "../cash/cashRegistersApi";
import { testMovement } from "../cash/testing/movement";
import { decodeEscPos, printedTexts } from "../printing/testing/escposDecoder";
import { buildCashPrintout } from "./cashPrintout";
import {
  deletableByHand,
  filterLabel,
  isIncoming,
  movementsCsv,
  operationBadge,
  REGISTER_WRITE_RIGHTS,
  runningBalances,
  showsRunningBalance,
  transferDraftOf,
  transferProblem,
  typedDescription,
} from "./cashPage";

vi.mock("../printing/raster", async (original) => ({
  ...(await original<typeof import("../printing/raster")>()),
  logoToEscposRaster: async () => null,
}));

const t = (_key: string, fallback: string, vars?: Record<string, string | number>) =>
  Object.entries(vars ?? {}).reduce((s, [k, v]) => s.split(`{{${k}}}`).join(String(v)), fallback);

const movement = (fields: Partial<CashMovement>): CashMovement =>
  testMovement({ registerId: "A", operationType: "sale", ...fields });

const transfer = movement({
  type: "transfert",
  operationType: "transfer_out",
  registerId: "A",
  transferRegisterId: "B",
  amount: 25,
});

describe("the delete a movement offers", () => {
  it.each([
    ["a member's cash out", movement({ type: "sortie", operationType: "manual_out" }), true],
    ["a member's cash in", movement({ operationType: "manual_in" }), true],
    ["a transfer the system stamped", { ...transfer, isSystemGenerated: true }, true],
    ["the opening float", movement({ operationType: "manual_in", isSystemGenerated: true }), false],
    ["a sale", movement({ isSystemGenerated: true }), false],
    ["a sale recorded without the system's stamp", movement({}), false],
    [
      "a refund",
      movement({ type: "decaissement", operationType: "refund", isSystemGenerated: true }),
      false,
    ],
    [
      "a customer payment",
      movement({ operationType: "payment", isSystemGenerated: true, relatedPaymentId: "p1" }),
      false,
    ],
    [
      "an expense",
      movement({ type: "decaissement", operationType: "expense", relatedExpenseId: "e1" }),
      false,
    ],
  ])("%s", (_, m, offered) => {
    expect(deletableByHand(m)).toBe(offered);
  });
});

describe("a movement seen from a register", () => {
  it.each([
    ["a sale", movement({}), "A", true, "Vente"],
    [
      "an expense",
      movement({ type: "decaissement", operationType: "expense" }),
      "A",
      false,
      "Dépense",
    ],
    ["a transfer on its source", transfer, "A", false, "Transfert Out"],
    ["a transfer on its destination", transfer, "B", true, "Transfert In"],
    ["an unknown kind", movement({ operationType: "tip" }), "A", true, "Entrée"],
  ])("%s", (_name, m, register, incoming, badge) => {
    expect(isIncoming(m, register)).toBe(incoming);
    expect(operationBadge(m, register).text).toBe(badge);
  });

  it("runs the balance down from the top: each row shows the balance just after it", () => {
    const rows = [
      movement({ amount: 10 }),
      movement({ type: "decaissement", amount: 4 }),
      transfer,
    ];
    expect(runningBalances(rows, "B", 100)).toEqual([100, 90, 94]);
  });

  it("moves the balance on drawer cash only: a card sale leaves it where it was", () => {
    const rows = [
      movement({ amount: 10, paymentMethod: "card" }),
      movement({ amount: 5, paymentMethod: "cash" }),
      movement({ type: "decaissement", amount: 2, paymentMethod: "" }),
    ];
    expect(runningBalances(rows, "A", 150)).toEqual([150, 150, 145]);
  });

  it("shows Solde only newest first with no direction, operation or method", () => {
    const base = {
      registerId: "A",
      from: new Date(),
      direction: "all" as const,
      operation: "all",
      method: "all",
    };
    expect(showsRunningBalance("-created", base)).toBe(true);
    expect(showsRunningBalance("-amount", base)).toBe(false);
    expect(showsRunningBalance("-created", { ...base, method: "cash" })).toBe(false);
  });

  it("labels the filter and keeps the typed part of a transfer's description", () => {
    const label = filterLabel(
      {
        registerId: "A",
        from: new Date(2026, 2, 5),
        to: new Date(2026, 2, 9),
        direction: "in",
        operation: "expense",
        method: "ewallet",
      },
      t,
    );
    expect(label).toBe("05/03–09/03 · Cash In · Operating Expense · eWallet");
    expect(typedDescription("Float  | Front → Back")).toBe("Float");
    expect(
      transferDraftOf({ ...transfer, operationType: "transfer_in", description: "x ← y" }),
    ).toMatchObject({ fromRegisterId: "B", toRegisterId: "A", description: "x" });
  });

  it.each([
    [
      { fromRegisterId: "", toRegisterId: "B", amount: "5", description: "x" },
      "Please select both registers",
    ],
    [
      { fromRegisterId: "A", toRegisterId: "A", amount: "5", description: "" },
      "Source and destination registers must be different",
    ],
    [
      { fromRegisterId: "A", toRegisterId: "B", amount: "0", description: "" },
      "Please enter a valid amount",
    ],
    [
      { fromRegisterId: "A", toRegisterId: "B", amount: "1o0", description: "float" },
      "Please enter a valid amount",
    ],
    [
      { fromRegisterId: "A", toRegisterId: "B", amount: "-5", description: "float" },
      "Please enter a valid amount",
    ],
    [
      { fromRegisterId: "A", toRegisterId: "B", amount: "50", description: "  " },
      "Please enter a description",
    ],
    [{ fromRegisterId: "A", toRegisterId: "B", amount: "50", description: "float" }, null],
    [{ fromRegisterId: "A", toRegisterId: "B", amount: "99999", description: "float" }, null],
  ])("checks a transfer in order: %j", (draft, problem) => {
    expect(transferProblem(draft)?.[1] ?? null).toBe(problem);
  });
});

describe("the register's CSV", () => {
  it("quotes every cell, ends lines with LF and adds the three totals", () => {
    const rows = [movement({ description: "=cmd", relatedOrderId: "ord1" }), transfer];
    const csv = movementsCsv(
      rows,
      "A",
      "Front",
      {
        totalIn: 0,
        totalOut: 30,
        net: -30,
        count: 2,
        balanceAtTop: 0,
        cashIn: 0,
        cashOut: 30,
        takings: { cash: 0, card: 0, ewallet: 0 },
      },
      () => "05/03 10:00",
    );
    expect(csv).toBe(
      [
        '"Date","Direction","Operation","Amount","Description","Reference","Register"',
        `"05/03 10:00","IN","sale","10","'=cmd","ord1","Front"`,
        '"05/03 10:00","OUT","transfer_out","-25","","","Front"',
        "",
        '"","","TOTAL IN","0","","",""',
        '"","","TOTAL OUT","-30","","",""',
        '"","","NET","-30","","",""',
      ].join("\n"),
    );
    expect(movementsCsv([], "A", "Front", null, () => "")).toBe(
      '"Date","Direction","Operation","Amount","Description","Reference","Register"\n',
    );
  });
});

describe("the printout", () => {
  it("prints 500 of 501 movements and says so", async () => {
    const movements = Array.from({ length: 501 }, (_, i) => movement({ id: `m${i}` }));
    const bytes = await buildCashPrintout({
      target: { kind: "tcp", host: "127.0.0.1", port: 9100, widthPx: 576, copies: 1 },
      restaurant: { name: "Chez Nous" },
      registerId: "A",
      registerName: "Front",
      filterLabel: "",
      movements,
      summary: {
        totalIn: 5010,
        totalOut: 0,
        net: 5010,
        count: 501,
        balanceAtTop: 0,
        cashIn: 5010,
        cashOut: 0,
        takings: { cash: 5010, card: 0, ewallet: 0 },
      },
      userName: "Ann",
      t,
      fmt: (n) => `$${Number(n).toFixed(2)}`,
      dateTime: () => "05/03 10:00",
    });
    const lines = printedTexts(decodeEscPos(bytes));
    expect(lines.filter((l) => l.startsWith("05/03 10:00 Sale"))).toHaveLength(500);
    expect(lines).toContain("Showing first 500 of 501");
    expect(lines).toContain("User: Ann");
    expect(lines.some((l) => /^Count \.+ 501$/.test(l))).toBe(true);
  });
});

describe("the register buttons' rights", () => {
  it("asks for the same rights as the rule that creates, edits and deletes registers", () => {
    const schema = JSON.parse(
      readFileSync(join(__dirname, "../../pb_migrations/0030_cash.json"), "utf8"),
    );
    const registers = schema.collections.find((c: { name: string }) => c.name === "cash_registers");
    for (const rule of ["createRule", "updateRule", "deleteRule"]) {
      const asked = [...String(registers[rule]).matchAll(/rights \?= "([^"]+)"/g)].map((m) => m[1]);
      expect(asked.sort(), rule).toEqual([...REGISTER_WRITE_RIGHTS].sort());
    }
  });
});
