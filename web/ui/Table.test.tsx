// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { Table, TableHeadRow } from "./Table";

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
