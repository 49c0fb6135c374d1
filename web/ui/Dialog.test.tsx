// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Dialog, DialogContent, DialogTitle, FormDialog, NoticeDialog } from "./Dialog";

afterEach(cleanup);

function open(held: boolean) {
  const changed = vi.fn();
  const escaped = vi.fn();
  render(
    <Dialog open onOpenChange={changed}>
      <DialogContent held={held} aria-describedby={undefined} onEscapeKeyDown={escaped}>
        <DialogTitle>Pager</DialogTitle>
      </DialogContent>
    </Dialog>,
  );
  return { changed, escaped };
}

describe("a held dialog", () => {
  it.each([
    [true, []],
    [false, [[false]]],
  ])(
    "held %s: Escape closes it only when not held, the panel's own handler runs either way",
    (held, closes) => {
      const { changed, escaped } = open(held);
      fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
      expect(changed.mock.calls).toEqual(closes);
      expect(escaped).toHaveBeenCalledOnce();
    },
  );
});

describe("a dialog without the scroll lock", () => {
  it.each([true, false])(
    "scroll lock %s: only the lock marks the body; the page is dimmed and takes no press either way",
    (scrollLock) => {
      render(
        <Dialog open onOpenChange={() => {}}>
          <DialogContent scrollLock={scrollLock} aria-describedby={undefined}>
            <DialogTitle>Held Orders</DialogTitle>
          </DialogContent>
        </Dialog>,
      );
      expect(document.body.hasAttribute("data-scroll-locked")).toBe(scrollLock);
      const dimmed = screen.getByRole("dialog").previousElementSibling as HTMLElement;
      expect(dimmed.className).toContain("bg-black/50");
      expect(dimmed.style.pointerEvents).toBe("auto");
    },
  );
});

describe("a panel styled in its frame", () => {
  it.each([true, false])(
    "styleInFrame %s: the library's mount check finds it hidden only when asked; shown once mounted",
    (styleInFrame) => {
      const real = globalThis.getComputedStyle;
      const atCheck: string[] = [];
      const check = vi.spyOn(globalThis, "getComputedStyle").mockImplementation((el, pseudo) => {
        if (el.getAttribute("role") === "dialog") atCheck.push((el as HTMLElement).style.display);
        return real(el, pseudo);
      });
      try {
        render(
          <Dialog open onOpenChange={() => {}}>
            <DialogContent
              styleInFrame={styleInFrame}
              scrollLock={false}
              aria-describedby={undefined}
            >
              <DialogTitle>Held Orders</DialogTitle>
            </DialogContent>
          </Dialog>,
        );
      } finally {
        check.mockRestore();
      }
      expect(atCheck.length).toBeGreaterThan(0);
      expect(atCheck.every((display) => display === (styleInFrame ? "none" : ""))).toBe(true);
      const panel = screen.getByRole("dialog");
      expect(panel.style.display).toBe("");
      expect((panel.previousElementSibling as HTMLElement).style.display).toBe("");
    },
  );
});

describe("the frame of a form dialog", () => {
  it.each([
    ["with a description and buttons", "Amount goes to the register.", true],
    ["bare", undefined, false],
  ])(
    "%s: named by its title, described only by a description given, the buttons after the body",
    (_, description, buttons) => {
      const changed = vi.fn();
      render(
        <FormDialog
          onOpenChange={changed}
          data-testid="expense-form"
          title="New Expense"
          description={description}
          footer={buttons ? <button type="button">Save</button> : undefined}
        >
          <input aria-label="Amount" />
        </FormDialog>,
      );
      const panel = screen.getByRole("dialog", { name: "New Expense" });
      expect(panel.dataset.testid).toBe("expense-form");
      if (description) {
        expect(screen.getByText(description).id).toBe(panel.getAttribute("aria-describedby"));
      } else {
        expect(panel.hasAttribute("aria-describedby")).toBe(false);
      }
      const save = screen.queryByRole("button", { name: "Save" });
      expect(save !== null).toBe(buttons);
      if (save) {
        const body = screen.getByLabelText("Amount");
        // The buttons' row follows the body.
        expect(body.compareDocumentPosition(save) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
      }
      fireEvent.keyDown(panel, { key: "Escape" });
      expect(changed).toHaveBeenCalledWith(false);
    },
  );
});

describe("a notice dialog", () => {
  it("is named and described, has no close corner, and only its button answers it", () => {
    const answered = vi.fn();
    render(
      <NoticeDialog
        data-testid="notice"
        title="Your recovery code changed"
        description="Contact your manager."
        footer={
          <button type="button" onClick={answered}>
            I Understand
          </button>
        }
      />,
    );
    const panel = screen.getByRole("dialog", { name: "Your recovery code changed" });
    expect(screen.getByText("Contact your manager.").id).toBe(
      panel.getAttribute("aria-describedby"),
    );
    expect(screen.queryByRole("button", { name: "Close" })).toBeNull();
    fireEvent.keyDown(panel, { key: "Escape" });
    fireEvent.pointerDown(document.body);
    expect(screen.getByTestId("notice")).toBe(panel);
    fireEvent.click(screen.getByRole("button", { name: "I Understand" }));
    expect(answered).toHaveBeenCalledOnce();
  });
});
