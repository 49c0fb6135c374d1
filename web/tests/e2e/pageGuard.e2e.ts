// The harness's guard on every page: a print reaches the stand-in the test named and never the
// machine's print dialog, and a crash is a fault that names what Chromium logged.
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage } from "./harness";
import { catchPrintDialog, takePageFaults } from "./pageGuard";

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

/** Prints from a hidden frame as the pages' fallbacks do: a PDF's frame, or a written one. */
async function printFromFrame(which: "pdf" | "written") {
  const frame = document.createElement("iframe");
  frame.style.display = "none";
  if (which === "pdf") {
    const pdf = "%PDF-1.1\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\ntrailer<</Root 1 0 R>>";
    frame.src = URL.createObjectURL(new Blob([pdf], { type: "application/pdf" }));
    await new Promise((loaded) => {
      frame.onload = loaded;
      document.body.appendChild(frame);
    });
  } else {
    document.body.appendChild(frame);
    frame.contentDocument!.write("<p>Ticket</p>");
    frame.contentDocument!.close();
  }
  frame.contentWindow!.print();
}

describe("the page guard", () => {
  it("sends a print to the dialog stand-in the test named, from any frame", async () => {
    const { page, goto } = await openPage(browser);
    const printed = catchPrintDialog(page);
    await goto("/");
    for (const kind of ["pdf", "written"] as const) await page.evaluate(printFromFrame, kind);
    await expect.poll(() => printed.length, { timeout: 10_000 }).toBe(2);
    // A written frame takes the address of the page that wrote it.
    expect(printed).toEqual([expect.stringMatching(/^blob:/), expect.stringMatching(/^http:/)]);
    // The page goes on: nothing blocked it and nothing crashed.
    expect(await page.evaluate(() => document.title)).toBeTypeOf("string");
    expect(takePageFaults()).toEqual([]);
    await page.close();
  });

  it("makes a print that reaches the browser a fault, and goes on without printing", async () => {
    const { page, goto } = await openPage(browser);
    await goto("/");
    await page.evaluate(printFromFrame, "written" as const);
    await expect
      .poll(() => takePageFaults(), { timeout: 10_000 })
      .toEqual([
        expect.stringContaining("print() reached the browser's print dialog (frame http:"),
      ]);
    expect(await page.evaluate(() => 1 + 1)).toBe(2);
    await page.close();
  });

  it("names a crashed page and why, as a fault of the running test", async () => {
    const { page, goto } = await openPage(browser);
    await goto("/");
    await page.goto("chrome://crash").catch(() => {});
    await expect
      .poll(() => takePageFaults(), { timeout: 10_000 })
      .toEqual([expect.stringMatching(/^the page crashed at .+: .+/)]);
    await page.close().catch(() => {});
  });
});
