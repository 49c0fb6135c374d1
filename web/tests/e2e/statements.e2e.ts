// A customer's statement printed from the customer history screen in Arabic inside a stand-in
// desktop host, with no receipt printer: the Arabic name takes the picture route, and the
// statement reaches the system's printer as a PDF.
import { describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { switchLanguage } from "./harness";
import { hostCalls } from "./hostStandIn";
import { signInInHost } from "./session";

const ADMIN = { name: "chef", password: "chef-password-1" };

const suite = browserSuite({ admin: ADMIN });

describe("customer statement", () => {
  it("prints an Arabic customer's statement as a picture through the host", async () => {
    const customer = await suite.root
      .collection("customers")
      .create({ name: "أحمد", phone: "0600" });
    const { page, goto, shown } = await signInInHost(suite.browser, suite.server.url, ADMIN);
    const logged: string[] = [];
    page.on("console", (message) => logged.push(message.text()));
    await switchLanguage(page, "ar");
    await goto(`/customers/view/financial-history?id=${customer.id}`);
    await shown('[data-testid="history-page"]');
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");

    await page.getByTestId("print-view").click();
    const printed = async () =>
      (await hostCalls(page)).filter((c) => c.command === "plugin:printer|print_pdf_or_choose");
    for (let i = 0; i < 100 && (await printed()).length === 0; i++) await page.waitForTimeout(100);
    expect(await printed()).toHaveLength(1);
    const written = (await hostCalls(page)).filter((c) => c.command === "plugin:fs|write_file");
    expect(written.map((c) => String.fromCharCode(...c.head!))).toEqual(["%PDF-"]);
    expect(logged).toContain(
      "[Printer] Detected Arabic content in statement. Rendering high-fidelity image...",
    );
    expect(logged.filter((line) => line.includes("raster fallback failed"))).toEqual([]);
    await page.close();
  }, 90_000);
});
