// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  groupOptions,
  matchOptions,
  SearchableSelect,
  type SelectOption,
} from "./SearchableSelect";

const many: SelectOption[] = Array.from({ length: 250 }, (_, i) => ({
  value: `p${i}`,
  label: `Product ${i}`,
}));

describe("matchOptions and groupOptions", () => {
  it("shows the first 100 of 250 matches and counts the other 150", () => {
    const { shown, hidden } = matchOptions(many, "  PRODUCT ");
    expect([shown.length, hidden]).toEqual([100, 150]);
  });

  it("matches on a keyword alone", () => {
    const options = [
      { value: "c", label: "Coca-Cola", keywords: ["soda"] },
      { value: "w", label: "Water" },
    ];
    expect(matchOptions(options, "Soda").shown.map((o) => o.value)).toEqual(["c"]);
  });

  it("groups in order of first appearance", () => {
    const options = [
      { value: "1", label: "a", group: "Drinks" },
      { value: "2", label: "b" },
      { value: "3", label: "c", group: "Food" },
      { value: "4", label: "d", group: "Drinks" },
    ];
    expect(groupOptions(options).map((g) => [g.group, g.options.map((o) => o.value)])).toEqual([
      ["Drinks", ["1", "4"]],
      [undefined, ["2"]],
      ["Food", ["3"]],
    ]);
  });
});

afterEach(cleanup);

describe("SearchableSelect", () => {
  it("shows 100 rows and the keep-typing footer", () => {
    render(
      <SearchableSelect value="" onValueChange={() => {}} options={many} placeholder="Pick" />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Pick" }));
    expect(screen.getAllByRole("option")).toHaveLength(100);
    expect(screen.getByText("+150 more — keep typing")).toBeTruthy();
  });

  it("Enter on a disabled option changes nothing and keeps the list open", () => {
    const change = vi.fn();
    const options = [
      { value: "a", label: "Closed", disabled: true },
      { value: "b", label: "Open" },
    ];
    render(
      <SearchableSelect value="" onValueChange={change} options={options} placeholder="Pick" />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Pick" }));
    const search = screen.getByPlaceholderText("Search");
    fireEvent.keyDown(search, { key: "Enter" });
    expect(change).not.toHaveBeenCalled();
    expect(screen.getByRole("listbox")).toBeTruthy();
    fireEvent.keyDown(search, { key: "ArrowDown" });
    fireEvent.keyDown(search, { key: "Enter" });
    expect(change).toHaveBeenCalledWith("b");
  });

  it.each([
    { value: "", shown: false },
    { value: "b", shown: true },
  ])("offers Clear only when the value differs from clearValue ($value)", ({ value, shown }) => {
    const change = vi.fn();
    render(
      <SearchableSelect
        value={value}
        onValueChange={change}
        clearable
        options={[{ value: "b", label: "B" }]}
      />,
    );
    expect(screen.queryByRole("button", { name: "Clear" }) !== null).toBe(shown);
    if (shown) {
      fireEvent.click(screen.getByRole("button", { name: "Clear" }));
      expect(change).toHaveBeenCalledWith("");
      expect(screen.queryByRole("listbox")).toBeNull();
    }
  });
});
