// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn((_command: string, _args?: unknown) => Promise.resolve(true));
vi.mock("./bridge", () => ({ isDesktopHost: true, invoke }));

const { ExitTextsSync } = await import("./ExitTextsSync");
const { useLanguageStore } = await import("../i18n/translation");

afterEach(() => {
  cleanup();
  invoke.mockClear();
  useLanguageStore.setState({ language: "en" });
});

describe("the close box's texts", () => {
  it("reach the host in the user's language, again when it changes", () => {
    render(<ExitTextsSync />);
    expect(invoke).toHaveBeenLastCalledWith("set_exit_texts", {
      title: "Confirm Exit",
      question: "Are you sure you want to exit?",
    });
    act(() => useLanguageStore.setState({ language: "fr" }));
    expect(invoke).toHaveBeenLastCalledWith("set_exit_texts", {
      title: "Confirmer la sortie",
      question: "Voulez-vous vraiment quitter ?",
    });
    expect(invoke).toHaveBeenCalledTimes(2);
  });
});
