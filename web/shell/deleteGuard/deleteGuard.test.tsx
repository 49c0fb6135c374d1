// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { ClientResponseError } from "pocketbase";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useLanguageStore } from "../../i18n/translation";
import { useToastStore } from "../providers/toast";
import { parseRIError } from "./parseRIError";
import { type DeleteAction, useDeleteGuard } from "./useDeleteGuard";

const refusal = (message: string, data: Record<string, unknown> = { ri: { orders: true } }) =>
  new ClientResponseError({ status: 400, response: { status: 400, message, data } });

describe("parseRIError", () => {
  it.each<[string, unknown, boolean, string]>([
    [
      "ri in the response data",
      refusal("In use.", { ri: { cash_transactions: true } }),
      true,
      "In use.",
    ],
    ["ri on the error's data", { message: "x", data: { ri: {} } }, true, "x"],
    [
      "the message form without ri",
      refusal("This record cannot be deleted because it is still referenced by orders.", {}),
      true,
      "This record cannot be deleted because it is still referenced by orders.",
    ],
    [
      "can't, any case",
      new Error("Item CAN'T BE DELETED because it is still referenced"),
      true,
      "",
    ],
    ["cant", new Error("x cant be deleted because it is still referenced"), true, ""],
    ["another refusal", refusal("Failed to delete record.", {}), false, "Failed to delete record."],
    ["a plain error", new Error("Network down"), false, "Network down"],
    ["nothing at all", null, false, ""],
  ])("%s", (_name, error, blocked, message) => {
    const parsed = parseRIError(error);
    expect(parsed.blocked).toBe(blocked);
    if (message) expect(parsed.message).toBe(message);
  });
});

describe("useDeleteGuard", () => {
  const lastToast = () => useToastStore.getState().toasts[0];

  beforeEach(() => {
    useToastStore.setState({ toasts: [] });
    useLanguageStore.setState({ language: "en" });
  });
  afterEach(() => vi.restoreAllMocks());

  it("a delete that succeeds calls onDeleted and opens nothing", async () => {
    const { result } = renderHook(() => useDeleteGuard());
    const onDeleted = vi.fn();
    let deleted = false;
    await act(async () => {
      deleted = await result.current.attempt({ remove: async () => {}, onDeleted });
    });
    expect([deleted, onDeleted.mock.calls.length, result.current.guard.open]).toEqual([
      true,
      1,
      false,
    ]);
  });

  it.each([
    ["with", true],
    ["without", false],
  ])("a refused delete %s a deactivation opens the dialog", async (_name, withDeactivate) => {
    const { result } = renderHook(() => useDeleteGuard());
    let deleted = true;
    await act(async () => {
      deleted = await result.current.attempt({
        remove: () => Promise.reject(refusal("Still used by 3 orders.")),
        deactivate: withDeactivate ? async () => {} : undefined,
      });
    });
    expect(deleted).toBe(false);
    expect(result.current.guard).toMatchObject({
      open: true,
      message: "Still used by 3 orders.",
      canDeactivate: withDeactivate,
      running: false,
    });
    act(() => result.current.guard.keep());
    expect(result.current.guard.open).toBe(false);
  });

  it("without the server's words the standard explanation is shown", async () => {
    const { result } = renderHook(() => useDeleteGuard());
    await act(async () => {
      await result.current.attempt({ remove: () => Promise.reject({ data: { ri: {} } }) });
    });
    expect(result.current.guard.message).toBe(
      "This record can't be deleted because it's still in use by other data.",
    );
  });

  it("any other failure shows the Error toast and no dialog", async () => {
    const { result } = renderHook(() => useDeleteGuard());
    await act(async () => {
      await result.current.attempt({ remove: () => Promise.reject(new Error("Network down")) });
    });
    expect(result.current.guard.open).toBe(false);
    expect(lastToast()).toMatchObject({
      title: "Error",
      description: "Network down",
      variant: "destructive",
    });
  });

  it("deactivating spins, then closes with 'Record deactivated.'", async () => {
    const { result } = renderHook(() => useDeleteGuard());
    let finish = () => {};
    const deactivate = () => new Promise<void>((resolve) => (finish = resolve));
    await act(async () => {
      await result.current.attempt({
        remove: () => Promise.reject(refusal("In use.")),
        deactivate,
      });
    });
    let running: Promise<void> = Promise.resolve();
    act(() => {
      running = result.current.guard.deactivate();
    });
    expect(result.current.guard.running).toBe(true);
    await act(async () => {
      finish();
      await running;
    });
    expect(result.current.guard).toMatchObject({ open: false, running: false });
    expect(lastToast().title).toBe("Record deactivated.");
  });

  it("a failed deactivation shows the Error toast and stays open", async () => {
    const { result } = renderHook(() => useDeleteGuard());
    await act(async () => {
      await result.current.attempt({
        remove: () => Promise.reject(refusal("In use.")),
        deactivate: () => Promise.reject(new Error("Not allowed")),
      });
    });
    await act(() => result.current.guard.deactivate());
    expect(result.current.guard).toMatchObject({ open: true, running: false });
    expect(lastToast()).toMatchObject({ title: "Error", description: "Not allowed" });
  });

  it("speaks the chosen language", async () => {
    useLanguageStore.setState({ language: "ar" });
    const { result } = renderHook(() => useDeleteGuard());
    await act(async () => {
      await result.current.attempt({ remove: () => Promise.reject({ data: { ri: {} } }) });
    });
    expect(result.current.guard.message).toBe(
      "لا يمكن حذف هذا السجل لأن بيانات أخرى ما زالت تستخدمه.",
    );
  });
});

describe("DeleteGuardDialog", () => {
  /** A page that deletes through the guard and places its dialog once. */
  function Page({ action }: { action: DeleteAction }) {
    const { attempt, dialog } = useDeleteGuard();
    return (
      <>
        <button type="button" onClick={() => void attempt(action)}>
          Delete
        </button>
        {dialog}
      </>
    );
  }

  const refuseWith = async (action: Omit<DeleteAction, "remove">) => {
    render(
      <Page action={{ remove: () => Promise.reject(refusal("Used by 2 orders.")), ...action }} />,
    );
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    });
    return screen.getByRole("dialog");
  };
  const buttonNames = (dialog: HTMLElement) =>
    Array.from(dialog.querySelectorAll("button"))
      .map((b) => b.textContent ?? "")
      .filter((name) => name !== "");

  beforeEach(() => {
    useToastStore.setState({ toasts: [] });
    useLanguageStore.setState({ language: "en" });
  });
  afterEach(cleanup);

  it.each<[string, DeleteAction["deactivate"], string[]]>([
    ["with a deactivation: both buttons", async () => {}, ["Keep it", "Deactivate instead"]],
    ["without one: only Keep it", undefined, ["Keep it"]],
  ])("%s", async (_name, deactivate, buttons) => {
    const dialog = await refuseWith({ deactivate });
    expect(screen.getByRole("heading", { name: "Can't delete this record" })).toBeTruthy();
    expect(dialog.textContent).toContain("Used by 2 orders.");
    expect(buttonNames(dialog)).toEqual(buttons);
    fireEvent.click(screen.getByRole("button", { name: "Keep it" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("Deactivate instead is disabled while it runs and the dialog stays open when it fails", async () => {
    let fail = (_error: Error) => {};
    const deactivate = vi.fn(() => new Promise<void>((_resolve, reject) => (fail = reject)));
    await refuseWith({ deactivate });
    const button = screen.getByRole("button", { name: "Deactivate instead" }) as HTMLButtonElement;
    fireEvent.click(button);
    expect([button.disabled, button.getAttribute("aria-busy")]).toEqual([true, "true"]);
    fireEvent.click(button);
    await act(async () => fail(new Error("Not allowed")));
    expect(deactivate).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("dialog")).toBeTruthy();
    expect(button.disabled).toBe(false);
    expect(useToastStore.getState().toasts[0]).toMatchObject({
      title: "Error",
      description: "Not allowed",
    });
  });

  it("reads right to left in Arabic", async () => {
    useLanguageStore.setState({ language: "ar" });
    const dialog = await refuseWith({});
    expect(dialog.getAttribute("dir")).toBe("rtl");
  });
});
