// A customer's statement printed from the customer history screen in Arabic inside a stand-in
// desktop host, with no receipt printer: the Arabic name takes the picture route, and the
// statement reaches the system's printer as a PDF.
import type { Browser } from "playwright-core";
import type PocketBase from "pocketbase";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDataServer, type DataServer } from "./dataServer";
import { launchBrowser, openPage, switchLanguage } from "./harness";
import { hostCalls, installHostStandIn, recordHostCalls } from "./hostStandIn";
import { createAdministrator, signInOnForm } from "./session";

const SUPERUSER = { email: "root@quenzo.test", password: "root-password-1" };
const ADMIN = { name: "chef", password: "chef-password-1" };

let browser: Browser;
let server: DataServer | undefined;
let root: PocketBase;

beforeAll(async () => {
  server = await startDataServer({ superuser: SUPERUSER });
  root = await server.superuserClient();
  await createAdministrator(root, ADMIN);
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

describe("customer statement", () => {
  it("prints an Arabic customer's statement as a picture through the host", async () => {
    const customer = await root.collection("customers").create({ name: "أحمد", phone: "0600" });
    const watched = await openPage(browser);
    const { page, goto, shown } = watched;
    const logged: string[] = [];
    page.on("console", (message) => logged.push(message.text()));
    await installHostStandIn(page.context(), {
      printers: "[]",
      seed: {
        app_mode: JSON.stringify("client"),
        quenzo_mode_setup_completed: "true",
        pb_server_url: JSON.stringify(server!.url),
      },
    });
    await recordHostCalls(page.context());
    await goto("/");
    await signInOnForm(watched, ADMIN);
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
