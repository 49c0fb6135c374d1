// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { testMember } from "../../shell/access/testing/member";
import { useUserStore } from "../../shell/access/userStore";
import type { CartLine } from "../orders/cartLines";
import { CartLineEditDialog } from "./CartLineEditDialog";
import { answerMediaQueries } from "../../ui/testing/mediaQueries";

const line: CartLine = {
  cartId: "l1",
  id: "p1",
  name: "Tea",
  quantity: 1,
  basePrice: 2,
  totalPrice: 2,
  selectedAddons: [],
  kitchenStatus: "pending",
};

/** The editor opened on `item` for an administrator, its quantity field chosen. */
async function openEditor(narrow: boolean, item: CartLine = line) {
  answerMediaQueries(narrow);
  useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
  const onSave = vi.fn();
  render(
    <CartLineEditDialog
      isOpen
      item={item}
      onClose={() => {}}
      onSave={onSave}
      onRemove={() => {}}
    />,
  );
  await act(async () => {});
  fireEvent.click(screen.getByTestId("line-edit-quantity"));
  return onSave;
}

afterEach(() => cleanup());

describe("line editor keypad", () => {
  it.each([
    [true, 1],
    [false, 0],
  ])(
    "narrow %s: choosing a field opens %i keypad dialog over the editor",
    async (narrow, shown) => {
      const onSave = await openEditor(narrow);
      expect(screen.queryAllByTestId("line-edit-keypad")).toHaveLength(shown);
      if (!narrow) return;
      const pad = screen.getByTestId("line-edit-keypad");
      fireEvent.click(within(pad).getByRole("button", { name: "3" }));
      fireEvent.click(within(pad).getByTestId("line-edit-keypad-done"));
      expect(screen.queryByTestId("line-edit-keypad")).toBeNull();
      fireEvent.click(screen.getByTestId("line-edit-save"));
      expect(onSave).toHaveBeenCalledWith("l1", expect.objectContaining({ quantity: 3 }));
    },
  );

  it.each([
    [["4"], { quantity: 4 }, null],
    [["2", "5"], { quantity: 25 }, null],
    [["0"], null, "Enter a number above 0."],
    [["Backspace"], null, "Enter a number above 0."],
  ])(
    "the keyboard types %j into the quantity: saves %j, refuses with %j",
    async (keys, saved, message) => {
      const onSave = await openEditor(false, { ...line, quantity: 3 });
      for (const key of keys) fireEvent.keyDown(window, { key });
      const save = screen.getByTestId("line-edit-save") as HTMLButtonElement;
      expect(screen.queryByTestId("line-edit-problem")?.textContent ?? null).toBe(message);
      expect(save.disabled).toBe(saved === null);
      fireEvent.click(save);
      if (saved) expect(onSave).toHaveBeenCalledWith("l1", expect.objectContaining(saved));
      else expect(onSave).not.toHaveBeenCalled();
    },
  );
});
