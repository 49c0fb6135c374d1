// What a page suite must not leave to the machine: every browser context the harness opens has
// the browser's print dialog stood in (headless Chromium either crashes the page or blocks it on
// a machine without a default print queue), and a page that crashes is named with the reason
// Chromium logged. Both are faults of the running test unless the test named the print dialog as
// its stand-in; failOnPageFaults.ts fails the test with them.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";

const faults: string[] = [];

/** The faults seen since the last call, oldest first. */
export function takePageFaults(): string[] {
  return faults.splice(0);
}

/** Pages whose print dialog the test stands in for: what each printed, by frame address. */
const caughtDialogs = new WeakMap<BrowserContext, string[]>();

/**
 * Names the browser's print dialog of `page`'s context as the test's stand-in: a `print()` of
 * any of its frames is recorded in the returned list (the frame's address) and prints nothing.
 */
export function catchPrintDialog(page: Page): string[] {
  const context = page.context();
  const printed = caughtDialogs.get(context) ?? [];
  caughtDialogs.set(context, printed);
  return printed;
}

// Runs in every frame before its scripts: `print()` reports to the test instead of the browser.
function standInPrint() {
  window.print = () =>
    void (window as unknown as { __quenzoPrintDialog: (href: string) => void }).__quenzoPrintDialog(
      location.href,
    );
}

/** Chromium's log of one launch, and the lines read from it so far. */
export class BrowserLog {
  readonly dir = mkdtempSync(join(tmpdir(), "quenzo-chromium-"));
  readonly file = join(this.dir, "chromium.log");
  private read = 0;

  /** Chromium's own arguments that write its log to this file. */
  args(): string[] {
    return ["--enable-logging", `--log-file=${this.file}`, "--v=0"];
  }

  /** The error lines logged since the last call that say why a renderer went away. */
  newReasons(): string[] {
    let lines: string[];
    try {
      lines = readFileSync(this.file, "utf8").split("\n");
    } catch {
      return [];
    }
    const fresh = lines.slice(this.read);
    this.read = lines.length;
    return fresh
      .filter((line) => /:(ERROR|FATAL):/.test(line) && !/dbus|D-Bus|idle_linux/.test(line))
      .filter((line) => /render|mojo|crash|print|memory|check failed|kill/i.test(line))
      .map((line) => line.replace(/^\[[^\]]*\]\s*/, ""));
  }

  remove(): void {
    rmSync(this.dir, { recursive: true, force: true });
  }
}

async function guardContext(context: BrowserContext, log: BrowserLog): Promise<void> {
  await context.exposeBinding("__quenzoPrintDialog", (_source, href: string) => {
    const caught = caughtDialogs.get(context);
    if (caught) caught.push(href);
    else
      faults.push(
        `print() reached the browser's print dialog (frame ${href}); a test prints to a ` +
          "stand-in it names: the host stand-in, a loopback printer or catchPrintDialog()",
      );
  });
  await context.addInitScript(standInPrint);
  context.on("page", (page) =>
    // Chromium logs why before it ends the renderer, so the reason is in the log by now.
    page.on("crash", () => {
      const reasons = log.newReasons();
      faults.push(
        `the page crashed at ${page.url()}: ` +
          (reasons.length > 0 ? reasons.slice(-3).join(" | ") : "Chromium logged no reason"),
      );
    }),
  );
}

/** Guards every context (and so every page) `browser` opens; the log goes when it closes. */
export function guardBrowser(browser: Browser, log: BrowserLog): Browser {
  const open = browser.newContext.bind(browser);
  browser.newContext = async (options) => {
    const context = await open(options);
    await guardContext(context, log);
    return context;
  };
  browser.on("disconnected", () => log.remove());
  return browser;
}
