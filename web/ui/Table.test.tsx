// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { LabelledTable, Table, TableCell, TableHeadRow, TableRow } from "./Table";

afterEach(cleanup);

describe("TableHeadRow", () => {
  it.each([
    [false, ["Date", "Total"]],
    [true, ["Date", "Total", ""]],
  ])(
    "draws a column head per label, and an empty one over the buttons with action=%s",
    (action, heads) => {
      render(
        <Table>
          <TableHeadRow labels={["Date", "Total"]} action={action} />
        </Table>,
      );
      const cells = screen.getAllByRole("columnheader");
      expect(cells.map((c) => c.textContent)).toEqual(heads);
      // One row in the sticky head, so a table's body keeps its own rows.
      expect(cells.every((c) => c.closest("thead")?.rows.length === 1)).toBe(true);
    },
  );
});

describe("LabelledTable", () => {
  it("puts its labels in the head and its children in the body, passing the table's own props", () => {
    render(
      <LabelledTable labels={["Date", "Total"]} action data-testid="closures-table">
        <TableRow>
          <TableCell>Monday</TableCell>
          <TableCell>12.00</TableCell>
          <TableCell />
        </TableRow>
      </LabelledTable>,
    );
    const table = screen.getByTestId("closures-table");
    expect(table.tagName).toBe("TABLE");
    expect(screen.getAllByRole("columnheader").map((c) => c.textContent)).toEqual([
      "Date",
      "Total",
      "",
    ]);
    const body = (table as HTMLTableElement).tBodies;
    expect(body).toHaveLength(1);
    expect([...body[0].rows].map((r) => r.textContent)).toEqual(["Monday12.00"]);
  });
});
