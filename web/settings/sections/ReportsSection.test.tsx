// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { testMember } from "../../shell/access/testing/member";
import { useUserStore } from "../../shell/access/userStore";
import { useLanguageStore } from "../../i18n/translation";

const printed = vi.hoisted(() => [] as unknown[][]);
vi.mock("../../customers/statements/statementTicket", () => ({
  printStatementTicket: async (...args: unknown[]) => void printed.push(args),
}));

const { default: ReportsSection } = await import("./ReportsSection");

afterEach(cleanup);

it("prints the sample statement for the sample customer, signed by the member", () => {
  useLanguageStore.setState({ language: "en" });
  useUserStore.setState({ currentUser: testMember({ role: "admin", name: "Nadia" }) });
  render(<ReportsSection />);
  fireEvent.click(screen.getByTestId("statement-test-print"));
  expect(printed).toHaveLength(1);
  const [customer, view, context] = printed[0] as [
    unknown,
    { rows: { description: string }[]; openingBalance: number; totals: unknown },
    { customerName: string; generatedBy: string },
  ];
  expect(customer).toEqual({ id: "sample", name: "Sample Customer" });
  expect(view.rows.map((r) => r.description)).toEqual([
    "Order #1001",
    "Payment: cash",
    "Order #1002",
  ]);
  expect(view.openingBalance).toBe(50);
  expect(view.totals).toEqual({ charges: 180, payments: 90, balance: 140 });
  expect(context).toMatchObject({ customerName: "Sample Customer", generatedBy: "Nadia" });
});
