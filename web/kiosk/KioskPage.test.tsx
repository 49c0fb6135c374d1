// @vitest-environment jsdom
// A member who may not run the kiosk reads which right it takes, in their language.
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { testMember } from "../shell/access/testing/member";
import { useUserStore } from "../shell/access/userStore";
import { useLanguageStore } from "../i18n/translation";
import KioskPage from "./KioskPage";

afterEach(() => {
  cleanup();
  useLanguageStore.setState({ language: "en" });
});

describe("the kiosk page refused", () => {
  it.each([
    ["en", "Access Denied", "Needs Manage Kiosk: ask a manager", "ltr"],
    ["ar", "تم رفض الوصول", "يتطلب إدارة الكشك: اطلب ذلك من المدير", "rtl"],
  ])("in %s names the right", async (language, title, reason, dir) => {
    useLanguageStore.setState({ language });
    useUserStore.setState({ currentUser: testMember({ role: "cashier", permissions: [] }) });
    render(<KioskPage />);
    await act(async () => {});
    const refused = screen.getByTestId("kiosk-refused");
    expect([...refused.querySelectorAll("p")].map((p) => p.textContent)).toEqual([title, reason]);
    expect(refused.getAttribute("dir")).toBe(dir);
    expect(screen.queryByTestId("kiosk-page")).toBeNull();
  });
});
