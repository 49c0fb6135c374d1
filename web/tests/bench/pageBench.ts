// What the page benchmarks stand on: our own data server with a superuser and one administrator,
// its records seeded in bulk, an unpaced Chromium, and that administrator signed in on a page.
import type PocketBase from "pocketbase";
import { ClientResponseError } from "pocketbase";
import {
  browserSuite,
  startBrowserSuite,
  type BrowserSuite,
  type StartedSuite,
} from "../e2e/browserSuite";
import type { Account } from "../e2e/session";

const VIEWPORT = { width: 1600, height: 900 };
const CREATE_CHUNK = 50;
const BATCH = 50; // the data server's limit per batch request
const BATCHES_IN_FLIGHT = 4;

/** A bench's world, its administrator signed in at 1600 × 900 unless told. */
export type PageBench = StartedSuite;

const benchOptions = (admin: Account, seed: (root: PocketBase) => Promise<unknown>) => ({
  admin,
  seed,
  unpacedFrames: true,
  viewport: VIEWPORT,
});

/** The server with `admin` and what `seed` writes as the superuser, then the browser. */
export const startPageBench = (
  admin: Account,
  seed: (root: PocketBase) => Promise<unknown> = async () => {},
): Promise<PageBench> => startBrowserSuite(benchOptions(admin, seed));

/**
 * A bench file's `startPageBench`, started before its cases (within `timeoutMs`, seeding
 * included) and stopped after them; its fields are there once the cases run.
 */
export const pageBenchSuite = (
  admin: Account,
  seed: (root: PocketBase) => Promise<unknown>,
  timeoutMs: number,
): BrowserSuite => browserSuite(benchOptions(admin, seed), timeoutMs);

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

/** `count` records of `collection` made by `make`, in batches, a few batches in flight. */
export async function seedInBatches(
  root: PocketBase,
  collection: string,
  count: number,
  make: (n: number) => Record<string, unknown>,
): Promise<void> {
  let next = 0;
  const worker = async () => {
    while (next < count) {
      const start = next;
      next = Math.min(count, next + BATCH);
      const batch = root.createBatch();
      for (let n = start; n < next; n++) batch.collection(collection).create(make(n));
      await batch.send();
    }
  };
  await Promise.all(Array.from({ length: BATCHES_IN_FLIGHT }, worker));
}
