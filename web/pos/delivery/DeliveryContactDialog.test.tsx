// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DeliveryContactDialog } from "./DeliveryContactDialog";

const EMPTY = { name: "", phone: "", address: "", notes: "" };

function open(customers = [] as { id: string; name: string; phone?: string }[]) {
  const onComplete = vi.fn();
  const onOpenChange = vi.fn();
  render(
    <DeliveryContactDialog
      open
      onOpenChange={onOpenChange}
      initial={EMPTY}
      customers={customers}
      onComplete={onComplete}
    />,
  );
  return { onComplete, onOpenChange, dialog: screen.getByTestId("delivery-contact") };
}

const press = (target: Element, key: string) => fireEvent.keyDown(target, { key });

afterEach(cleanup);

describe("the delivery contact dialog", () => {
  it("takes Escape as the step's way out, never as a plain close", () => {
    const { onComplete, onOpenChange, dialog } = open();
    press(dialog, "Escape");
    expect(onComplete).toHaveBeenCalledWith({ type: "skip" });
    expect(onOpenChange).not.toHaveBeenCalled();
  });

  it("walks phone, address and name with Enter and Escape, keeping a leading +", () => {
    const { onComplete, dialog } = open();
    const phone = screen.getByTestId("delivery-contact-phone");
    fireEvent.change(phone, { target: { value: "+33 6-12-34-56-78" } });
    expect((phone as HTMLInputElement).value).toBe("+33612345678");
    press(phone, "Enter");
    expect(dialog.querySelector('[data-step="address"]')).not.toBeNull();
    fireEvent.change(dialog.querySelector("textarea")!, { target: { value: " 1 Rue Verte " } });
    press(dialog.querySelector("textarea")!, "Enter");
    // Enter inside the address's text area is a new line, not the next step.
    expect(dialog.querySelector('[data-step="address"]')).not.toBeNull();
    press(dialog, "Escape");
    expect(dialog.querySelector('[data-step="name"]')).not.toBeNull();
    press(dialog, "Escape");
    expect(onComplete).toHaveBeenCalledWith({
      type: "guest",
      draft: { phone: "+33612345678", address: " 1 Rue Verte ", notes: "" },
    });
  });

  it("offers the customer the phone belongs to, 200 ms after typing", () => {
    vi.useFakeTimers();
    try {
      const nadia = { id: "c1", name: "Nadia", phone: "0612345678" };
      const { onComplete } = open([nadia]);
      fireEvent.change(screen.getByTestId("delivery-contact-phone"), {
        target: { value: "612345678" },
      });
      expect(screen.queryByTestId("delivery-contact-use-customer")).toBeNull();
      act(() => void vi.advanceTimersByTime(200));
      fireEvent.click(screen.getByTestId("delivery-contact-use-customer"));
      expect(onComplete).toHaveBeenCalledWith({ type: "customer", customer: nadia });
    } finally {
      vi.useRealTimers();
    }
  });
});
