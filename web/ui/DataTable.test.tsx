// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { DataTable, type Column } from "./DataTable";
import { nextSort, sortRows } from "./tableSort";
import { withLayoutSizes } from "./testing/layoutSizes";

type Line = { id: string; name: string; qty: number | null };

const columns: Column<Line>[] = [
  { id: "name", header: "Name", cell: (r) => r.name, sortValue: (r) => r.name },
  { id: "qty", header: "Qty", cell: (r) => r.qty, sortValue: (r) => r.qty },
];
const lines = (n: number): Line[] =>
  Array.from({ length: n }, (_, i) => ({ id: `l${i}`, name: `Line ${i}`, qty: i }));

describe("sortRows", () => {
  const rows: Line[] = [
    { id: "a", name: "Item 10", qty: 2 },
    { id: "b", name: "item 9", qty: null },
    { id: "c", name: "Éclair", qty: 2 },
    { id: "d", name: "", qty: 1 },
  ];
  const by = (column: string, direction: "asc" | "desc") =>
    sortRows(rows, { column, direction }, (r, c) => r[c as keyof Line]).map((r) => r.id);

  it.each([
    ["name", "asc", ["c", "b", "a", "d"]],
    ["name", "desc", ["a", "b", "c", "d"]],
    ["qty", "asc", ["d", "a", "c", "b"]],
    ["qty", "desc", ["a", "c", "d", "b"]],
  ] as const)("%s %s: %j (empties last, ties in order)", (column, direction, expected) => {
    expect(by(column, direction)).toEqual(expected);
  });

  it("cycles ascending, descending, unsorted", () => {
    const a = nextSort(null, "qty");
    const b = nextSort(a, "qty");
    expect([a, b, nextSort(b, "qty"), nextSort(b, "name")]).toEqual([
      { column: "qty", direction: "asc" },
      { column: "qty", direction: "desc" },
      null,
      { column: "name", direction: "asc" },
    ]);
  });
});

describe("DataTable virtualised body", () => {
  // The scrolling box is 400 px tall and every row 40 px.
  withLayoutSizes({ clientHeight: 400, clientWidth: 800, offsetHeight: 40 });
  afterEach(cleanup);

  const shownNames = () =>
    screen
      .getAllByRole("row")
      .slice(1)
      .map((row) => row.textContent)
      .filter(Boolean);

  it("draws the rows in view and a few more, not all 5000, and follows the scroll", async () => {
    const { container } = render(
      <DataTable
        columns={columns}
        rows={lines(5000)}
        rowKey={(r) => r.id}
        virtualize
        rowHeight={40}
        className="h-96"
      />,
    );
    const first = shownNames();
    expect(first.length).toBeGreaterThanOrEqual(10);
    expect(first.length).toBeLessThan(40);
    expect(first[0]).toBe("Line 00");

    const box = container.firstElementChild as HTMLDivElement;
    await act(async () => {
      box.scrollTop = 40 * 2500;
      fireEvent.scroll(box);
    });
    const later = shownNames();
    expect(later.length).toBeLessThan(40);
    expect(later).toContain("Line 25002500");
    expect(later).not.toContain("Line 00");
  });

  it("shows the empty state when there are no rows", () => {
    render(
      <DataTable columns={columns} rows={[]} rowKey={(r) => r.id} virtualize empty="Nothing yet" />,
    );
    expect(screen.getByText("Nothing yet")).toBeTruthy();
  });

  it("sorts from the heading", () => {
    render(<DataTable columns={columns} rows={lines(3)} rowKey={(r) => r.id} />);
    fireEvent.click(screen.getByRole("button", { name: "Qty" }));
    fireEvent.click(screen.getByRole("button", { name: "Qty" }));
    expect(shownNames()).toEqual(["Line 22", "Line 11", "Line 00"]);
    expect(screen.getAllByRole("columnheader")[1].getAttribute("aria-sort")).toBe("descending");
  });
});
