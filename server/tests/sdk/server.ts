// Starts the built data server on a free loopback port with a temporary data folder.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { EventSource } from "eventsource";
import PocketBase, { ClientResponseError } from "pocketbase";
import settings from "../../../web/shell/access/accessSettings.json";

// Node has no EventSource of its own; the SDK's realtime subscriptions look for the global one.
(globalThis as unknown as { EventSource: unknown }).EventSource = EventSource;

export const SUPERUSER = {
  email: "root@quenzo.test",
  password: "root-password-1",
};

export interface TestServer {
  url: string;
  dir: string;
  process: ChildProcess;
  stop(): Promise<number | null>;
  admin(): Promise<PocketBase>;
}

export function serverBinary(): string {
  const bin = process.env.QZ_SERVER_BIN;
  if (!bin) throw new Error("QZ_SERVER_BIN must name the built data server");
  return resolve(bin);
}

export const MIGRATIONS = resolve(__dirname, "../../../pb_migrations");

/** `dir`: serve an existing data folder (it is removed at stop like a fresh one). */
export async function startServer(options: { dir?: string } = {}): Promise<TestServer> {
  const dir = options.dir ?? mkdtempSync(join(tmpdir(), "qz-sdk-"));
  const bin = serverBinary();
  const upsert = spawnSync(bin, ["superuser", "upsert", SUPERUSER.email, "-", "--dir", dir], {
    input: SUPERUSER.password + "\n",
  });
  if (upsert.status !== 0) throw new Error("superuser upsert failed: " + upsert.stderr);
  // The seeded administrator's initial-admin.json goes to a folder of the run, never to ~/.config.
  const ownConfig = process.env.XDG_CONFIG_HOME
    ? undefined
    : mkdtempSync(join(tmpdir(), "qz-sdk-config-"));
  const configHome = process.env.XDG_CONFIG_HOME ?? ownConfig;
  const child = spawn(
    bin,
    [
      "serve",
      "--http=127.0.0.1:0",
      "--automigrate=false",
      "--dir",
      dir,
      "--migrationsDir",
      MIGRATIONS,
      "--hooksDir",
      join(dir, "no-hooks"),
    ],
    { env: { ...process.env, XDG_CONFIG_HOME: configHome } },
  );
  child.stderr!.on("data", (chunk) => process.stderr.write(chunk));
  const url = await new Promise<string>((ok, fail) => {
    let out = "";
    child.stdout!.on("data", (chunk) => {
      out += chunk.toString();
      const m = out.match(/Server started at (http:\/\/[\d.]+:\d+)/);
      if (m) ok(m[1]);
    });
    child.on("exit", (code) => fail(new Error("server exited with " + code + ": " + out)));
  });
  const exited = new Promise<number | null>((ok) => child.on("exit", (code) => ok(code)));
  return {
    url,
    dir,
    process: child,
    async stop() {
      child.kill("SIGTERM");
      const code = await exited;
      rmSync(dir, { recursive: true, force: true });
      if (ownConfig) rmSync(ownConfig, { recursive: true, force: true });
      return code;
    },
    async admin() {
      const pb = new PocketBase(url);
      pb.autoCancellation(false);
      await pb.collection("_superusers").authWithPassword(SUPERUSER.email, SUPERUSER.password);
      return pb;
    },
  };
}

export function client(server: TestServer): PocketBase {
  const pb = new PocketBase(server.url);
  pb.autoCancellation(false);
  return pb;
}

/** The SDK's error of a call that must fail; the test fails if it succeeds. */
export async function failure(p: Promise<unknown>): Promise<ClientResponseError> {
  try {
    await p;
  } catch (e) {
    return e as ClientResponseError;
  }
  throw new Error("expected a failure");
}

/** A custom route's POST: its status and answer body, failures included. */
export async function post(
  pb: PocketBase,
  path: string,
  body: unknown = {},
): Promise<{ status: number; body: any }> {
  try {
    return { status: 200, body: await pb.send(path, { method: "POST", body }) };
  } catch (e) {
    const err = e as ClientResponseError;
    return { status: err.status, body: err.response };
  }
}

export const MEMBER_PASSWORD = "password-123";

/** A client signed in as an existing member. */
export async function signIn(
  server: TestServer,
  email: string,
  password = MEMBER_PASSWORD,
): Promise<PocketBase> {
  const pb = client(server);
  await pb.collection("users").authWithPassword(email, password);
  return pb;
}

/**
 * Creates a member through a superuser client (the shipped users collection has no open
 * sign-up) and returns a client signed in as it; `fields` adds e.g. a role.
 */
export async function newMember(
  server: TestServer,
  admin: PocketBase,
  email: string,
  fields: Record<string, unknown> = {},
): Promise<PocketBase> {
  await admin.collection("users").create({
    email,
    password: MEMBER_PASSWORD,
    passwordConfirm: MEMBER_PASSWORD,
    ...fields,
  });
  return signIn(server, email);
}

/** The pages' login suffix: a member signs in with their name followed by it. */
export const LOGIN_SUFFIX = settings.loginSuffix;

/** Creates a member who signs in as `name` with MEMBER_PASSWORD, through a superuser client. */
export function addStaff(admin: PocketBase, name: string, fields: Record<string, unknown> = {}) {
  return admin.collection("users").create({
    name,
    email: name + LOGIN_SUFFIX,
    password: MEMBER_PASSWORD,
    passwordConfirm: MEMBER_PASSWORD,
    ...fields,
  });
}

/** A client signed in as the member `addStaff` made as `name`. */
export function signInStaff(server: TestServer, name: string, password = MEMBER_PASSWORD) {
  return signIn(server, name + LOGIN_SUFFIX, password);
}

/** Points a client of the pages at the server, signed in as a new member holding every right. */
export async function signInOwner(
  server: TestServer,
  admin: PocketBase,
  page: PocketBase,
  email = "owner@quenzo.test",
): Promise<void> {
  await newMember(server, admin, email, {
    name: "Owner",
    role: "admin",
    role_key: "admin",
  });
  page.baseURL = server.url;
  await page.collection("users").authWithPassword(email, MEMBER_PASSWORD);
}

// Taken when this module loads, before a test fakes the timers: waiting on the network needs
// real time.
const realSetTimeout = globalThis.setTimeout;
export const sleep = (ms: number) => new Promise<void>((ok) => realSetTimeout(ok, ms));

/** Polls until `check` holds or `ms` pass; answers whether it held, for the test to assert. */
export async function reached(check: () => boolean, ms = 5000): Promise<boolean> {
  const end = Date.now() + ms;
  while (!check() && Date.now() < end) await sleep(20);
  return check();
}

/** Polls until `check` holds; fails naming `what` after about five seconds. */
export async function until(
  check: () => boolean | Promise<boolean>,
  what = "the awaited condition",
): Promise<void> {
  for (let i = 0; i < 250; i++) {
    if (await check()) return;
    await sleep(20);
  }
  throw new Error(`not reached in time: ${what}`);
}
