// What the page benchmarks stand on: our own data server with a superuser and one administrator,
// its records seeded in bulk, an unpaced Chromium, and that administrator signed in on a page.
import type { Browser } from "playwright-core";
import type PocketBase from "pocketbase";
import { ClientResponseError } from "pocketbase";
import { afterAll, beforeAll } from "vitest";
import { startDataServer, type DataServer } from "../e2e/dataServer";
import { launchBrowser, type WatchedPage } from "../e2e/harness";
import { createAdministrator, signInOnDashboard, type Account } from "../e2e/session";

const SUPERUSER = { email: "root@quenzo.test", password: "root-password-1" };
const VIEWPORT = { width: 1600, height: 900 };
const CREATE_CHUNK = 50;

export interface PageBench {
  server: DataServer;
  root: PocketBase;
  browser: Browser;
  /** The administrator signed in on the dashboard, in a browser context of its own. */
  signIn: (viewport?: { width: number; height: number }) => Promise<WatchedPage>;
  /** Signed in as by `signIn`, then at `path` once `ready` is shown. */
  open: (path: string, ready: string) => Promise<WatchedPage>;
  stop: () => Promise<void>;
}

/**
 * The server with `admin` (an administrator holds every right a bench needs) and what `seed`
 * writes as the superuser, then the browser; the server ends again should the seeding fail.
 * `ending` is told each time what would end what has started so far, for a caller that gives up
 * waiting.
 */
export async function startPageBench(
  admin: Account,
  seed: (root: PocketBase) => Promise<unknown> = async () => {},
  ending: (stop: () => Promise<void>) => void = () => {},
): Promise<PageBench> {
  const server = await startDataServer({ superuser: SUPERUSER });
  ending(server.stop);
  try {
    const root = await server.superuserClient();
    await createAdministrator(root, admin);
    await seed(root);
    const browser = await launchBrowser({ unpacedFrames: true });
    const stop = async () => {
      await browser.close();
      await server.stop();
    };
    ending(stop);
    const signIn: PageBench["signIn"] = (viewport = VIEWPORT) =>
      signInOnDashboard(browser, server.url, admin, viewport);
    return {
      server,
      root,
      browser,
      signIn,
      open: async (path, ready) => {
        const watched = await signIn();
        await watched.goto(path);
        await watched.shown(ready);
        return watched;
      },
      stop,
    };
  } catch (error) {
    await server.stop();
    throw error;
  }
}

/**
 * A bench file's `startPageBench`, started before its cases (within `timeoutMs`, seeding
 * included) and stopped after them; its fields are there once the cases run.
 */
export function pageBenchSuite(
  admin: Account,
  seed: (root: PocketBase) => Promise<unknown>,
  timeoutMs: number,
): PageBench {
  const bench = {} as PageBench;
  // Kept apart from `bench`, so a set-up that timed out still ends what it started.
  let stop = async () => {};
  beforeAll(async () => {
    Object.assign(bench, await startPageBench(admin, seed, (next) => (stop = next)));
  }, timeoutMs);
  afterAll(() => stop());
  return bench;
}

/** A refused write with the server's own reasons, which the client's error leaves out of its text. */
const withReasons = (error: unknown) =>
  error instanceof ClientResponseError ? new Error(JSON.stringify(error.response)) : error;

/** `count` records made by `create` (0 to count - 1), `chunk` requests in flight at a time. */
export async function createInChunks<T>(
  count: number,
  create: (n: number) => Promise<T>,
  chunk = CREATE_CHUNK,
): Promise<T[]> {
  const made: T[] = [];
  for (let start = 0; start < count; start += chunk)
    made.push(
      ...(await Promise.all(
        Array.from({ length: Math.min(chunk, count - start) }, (_, i) =>
          create(start + i).catch((error: unknown) => {
            throw withReasons(error);
          }),
        ),
      )),
    );
  return made;
}

export type Menu = { categories: string[]; products: string[] };

/**
 * `categories` active categories and `products` active dishes dealt over them in turn, each in
 * its place in the order; `product` replaces a dish's record where a bench needs its own.
 */
export async function seedMenu(
  root: PocketBase,
  options: {
    categories: number;
    products: number;
    icon?: string;
    product?: (n: number, category: string) => Record<string, unknown>;
  },
): Promise<Menu> {
  const { icon = "Soup" } = options;
  const categories = await createInChunks(options.categories, async (n) => {
    const made = await root
      .collection("categories")
      .create({ name: `Category ${n + 1}`, icon, is_active: true, sort_order: n });
    return made.id;
  });
  const dish =
    options.product ??
    ((n: number, category: string) => ({
      name: `Dish ${n + 1}`,
      price: 5 + (n % 20),
      category,
      is_active: true,
      sort_order: n,
    }));
  const products = await createInChunks(options.products, async (n) => {
    const made = await root
      .collection("products")
      .create(dish(n, categories[n % categories.length]));
    return made.id;
  });
  return { categories, products };
}
