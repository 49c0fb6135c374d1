// Our data server for one end-to-end suite: a temporary folder, a free loopback port, an
// optional superuser, and nothing the server writes left outside that folder.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import PocketBase from "pocketbase";
import { waitForHealth } from "../../shell/serverHealth";
import { freePort } from "../smoke/quenzoApp";

const repo = fileURLToPath(new URL("../../..", import.meta.url));
// The data server built beside the pages: QUENZO_PB_BIN, else the CI build.
const pbBinary = process.env.QUENZO_PB_BIN ?? join(repo, "build/ci/bin/pocketbase");
const STOP_WAIT_MS = 5_000;
const KEPT_OUTPUT_CHARS = 4_000;

export type Superuser = { email: string; password: string };

export type DataServer = {
  url: string;
  dataDir: string;
  /** A client signed in as the superuser the server was started with. */
  superuserClient: () => Promise<PocketBase>;
  /** Ends the server and removes its folder; safe to call more than once. */
  stop: () => Promise<void>;
  /** Ends the server process and keeps its folder, as a terminal sees an outage. */
  halt: () => Promise<void>;
  /** Serves the kept folder again at the same address, once it answers. */
  resume: () => Promise<void>;
};

/** A new record id as the data server makes them: 15 of [a-z0-9]. */
export const newRecordId = () =>
  Array.from(
    { length: 15 },
    () => "abcdefghijklmnopqrstuvwxyz0123456789"[Math.floor(Math.random() * 36)],
  ).join("");

/** The suites' customer who may buy on account: Nadia, with `creditLimit` of credit. */
export const creditCustomer = (root: PocketBase, creditLimit = 100) =>
  root.collection("customers").create({
    name: "Nadia",
    phone: "0611111111",
    enable_credit: true,
    credit_limit: creditLimit,
  });

/** The till's checkout of a new order sent through `client`: a fresh checkout key and order id. */
export const checkoutNewOrder = (client: PocketBase, body: Record<string, unknown>) =>
  client.send("/api/pos/checkout", {
    method: "POST",
    body: { checkoutId: newRecordId(), orderId: newRecordId(), create: true, ...body },
  });

/** The suites' "Drinks" category, shown on the menu at `sortOrder`. */
export const drinksCategory = (root: PocketBase, sortOrder = 0) =>
  root
    .collection("categories")
    .create({ name: "Drinks", icon: "Coffee", is_active: true, sort_order: sortOrder });

/** Ten of the variant on the shelf, received as the opening stock at a cost of 1 each. */
export const openingStock = (root: PocketBase, variantId: string) =>
  root.collection("erp_stock_movements").create({
    variant_id: variantId,
    type: "receive",
    qty: 10,
    direction: "in",
    unit_cost: 1,
    value: 10,
    ref_type: "opening",
  });

export async function startDataServer(
  options: { superuser?: Superuser } = {},
): Promise<DataServer> {
  if (!existsSync(pbBinary)) throw new Error(`${pbBinary} is missing: build the pocketbase target`);
  const home = mkdtempSync(join(tmpdir(), "quenzo-e2e-"));
  const dataDir = join(home, "pb_data");
  mkdirSync(dataDir);
  // Seeding the built-in administrator writes initial-admin.json under the user's config folder.
  const env = { ...process.env, XDG_CONFIG_HOME: join(home, "config") };
  const { superuser } = options;
  try {
    if (superuser) {
      const upsert = spawnSync(
        pbBinary,
        ["superuser", "upsert", superuser.email, "-", "--dir", dataDir],
        { input: `${superuser.password}\n`, env, encoding: "utf8" },
      );
      if (upsert.status !== 0) throw new Error(`superuser upsert failed: ${upsert.stderr}`);
    }
    const port = await freePort();
    const url = `http://127.0.0.1:${port}`;
    const serve = () => {
      const child = spawn(
        pbBinary,
        [
          "serve",
          `--http=127.0.0.1:${port}`,
          "--dir",
          dataDir,
          "--migrationsDir",
          join(repo, "pb_migrations"),
        ],
        { stdio: ["ignore", "pipe", "pipe"], env },
      );
      // Drained so a chatty server never blocks on a full pipe; the tail explains an early exit.
      let output = "";
      const keep = (chunk: Buffer) => {
        output = (output + chunk.toString()).slice(-KEPT_OUTPUT_CHARS);
      };
      child.stdout.on("data", keep);
      child.stderr.on("data", keep);
      const exited = new Promise<void>((resolve) => child.once("exit", () => resolve()));
      const running = () => child.exitCode === null && child.signalCode === null;
      const end = async () => {
        if (!running()) return;
        child.kill("SIGTERM");
        const timer = setTimeout(() => child.kill("SIGKILL"), STOP_WAIT_MS);
        await exited;
        clearTimeout(timer);
      };
      const ready = async () => {
        const healthy = await Promise.race([waitForHealth(url), exited.then(() => false)]);
        if (!healthy) {
          const why = running() ? `did not answer at ${url}` : `exited early: ${output.trim()}`;
          await end();
          throw new Error(`the data server ${why}`);
        }
      };
      return { end, ready };
    };

    let serving = serve();
    let stopping: Promise<void> | undefined;
    const stop = () =>
      (stopping ??= (async () => {
        await serving.end();
        rmSync(home, { recursive: true, force: true });
      })());

    try {
      await serving.ready();
    } catch (error) {
      await stop();
      throw error;
    }
    return {
      url,
      dataDir,
      stop,
      halt: () => serving.end(),
      resume: async () => {
        serving = serve();
        await serving.ready();
      },
      superuserClient: async () => {
        if (!superuser) throw new Error("the data server was started without a superuser");
        const pb = new PocketBase(url);
        pb.autoCancellation(false);
        await pb.collection("_superusers").authWithPassword(superuser.email, superuser.password);
        return pb;
      },
    };
  } catch (error) {
    rmSync(home, { recursive: true, force: true });
    throw error;
  }
}
