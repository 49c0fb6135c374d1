// What most browser suites and the page benchmarks stand on: our own data server with a superuser,
// the administrator they sign in as, what the suite writes before its cases, and a Chromium.
import type { Browser, Page } from "playwright-core";
import type PocketBase from "pocketbase";
import { afterAll, beforeAll } from "vitest";
import { startDataServer, type DataServer } from "./dataServer";
import { launchBrowser, type WatchedPage } from "./harness";
import { createAdministrator, signInOnDashboard, type Account } from "./session";

export const SUPERUSER = { email: "root@quenzo.test", password: "root-password-1" };

export type Viewport = { width: number; height: number };

/** Who signs in, and at what size: the suite's administrator and viewport unless told. */
export type SignInOptions = { account?: Account; viewport?: Viewport };

export interface BrowserSuite {
  server: DataServer;
  /** The superuser's client, its requests never cancelled. */
  root: PocketBase;
  browser: Browser;
  /** Signed in on the dashboard as a client terminal, in a browser context of its own. */
  signIn: (options?: SignInOptions) => Promise<WatchedPage>;
  /** Signed in as by `signIn`, then at `path` once `ready` (a selector) is shown. */
  open: (path: string, ready: string, options?: SignInOptions) => Promise<Page>;
}

/** A suite started by hand, which its caller ends. */
export type StartedSuite = BrowserSuite & { stop: () => Promise<void> };

export interface BrowserSuiteOptions {
  /** Made first, an administrator holding every right; `signIn` and `open` use it by default. */
  admin?: Account;
  /** What the suite writes before the browser starts (members, menu, registers, orders). */
  seed?: (root: PocketBase, server: DataServer) => Promise<unknown>;
  /** Frames drawn as soon as the page allows (benchmarks). */
  unpacedFrames?: boolean;
  viewport?: Viewport;
}

/**
 * The server with `admin` and what `seed` writes, then the browser; the server ends again should
 * the seeding fail. `ending` is told each time what would end what has started so far, for a
 * caller that gives up waiting.
 */
export async function startBrowserSuite(
  options: BrowserSuiteOptions,
  ending: (stop: () => Promise<void>) => void = () => {},
): Promise<StartedSuite> {
  const { admin, seed, unpacedFrames, viewport: suiteViewport } = options;
  const server = await startDataServer({ superuser: SUPERUSER });
  ending(server.stop);
  try {
    const root = await server.superuserClient();
    if (admin) await createAdministrator(root, admin);
    await seed?.(root, server);
    const browser = await launchBrowser({ unpacedFrames });
    const stop = async () => {
      await browser.close();
      await server.stop();
    };
    ending(stop);
    const signIn: BrowserSuite["signIn"] = ({ account = admin, viewport = suiteViewport } = {}) => {
      if (!account) throw new Error("the suite has no administrator: name the account");
      return signInOnDashboard(browser, server.url, account, viewport);
    };
    return {
      server,
      root,
      browser,
      signIn,
      open: async (path, ready, signInOptions) => {
        const { page, goto, shown } = await signIn(signInOptions);
        await goto(path);
        await shown(ready);
        return page;
      },
      stop,
    };
  } catch (error) {
    await server.stop();
    throw error;
  }
}

/**
 * `startBrowserSuite`, started before the file's cases (within `timeoutMs`, seeding included,
 * the runner's hook timeout unless told) and stopped after them; its fields are there once the
 * cases run.
 */
export function browserSuite(options: BrowserSuiteOptions = {}, timeoutMs?: number): BrowserSuite {
  const suite = {} as BrowserSuite;
  // Kept apart from `suite`, so a set-up that timed out still ends what it started.
  let stop = async () => {};
  beforeAll(async () => {
    Object.assign(suite, await startBrowserSuite(options, (next) => (stop = next)));
  }, timeoutMs);
  afterAll(() => stop());
  return suite;
}

/**
 * Waits for a toast reading `text` (as Playwright's `hasText` reads it); a miss names the toasts
 * the page showed meanwhile, since a toast may have come and gone before the failure is read.
 */
export async function toastText(page: Page, text: string | RegExp): Promise<void> {
  const toasts = page.locator('[data-testid="toaster"] [role="status"]');
  const seen = new Set<string>();
  let waiting = true;
  const watch = (async () => {
    while (waiting) {
      const shown = await toasts.allInnerTexts().catch(() => []);
      shown.forEach((toast) => seen.add(toast.replace(/\s+/g, " ").trim()));
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  })();
  try {
    await toasts.filter({ hasText: text }).first().waitFor();
  } catch (error) {
    const showed = [...seen].join(" | ") || "none";
    throw new Error(`no toast "${text}"; the page showed: ${showed} (${String(error)})`);
  } finally {
    waiting = false;
    await watch;
  }
}
