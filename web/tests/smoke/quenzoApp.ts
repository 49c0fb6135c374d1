import { spawn, execFileSync, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { performance } from "node:perf_hooks";
import { CdpSession } from "./cdp";

/**
 * Where the smoke suite leaves files for review: QUENZO_SMOKE_OUT (scripts/test.sh passes its
 * results folder), else the results folder of the build that holds QUENZO_BIN.
 */
export const smokeResultsDir =
  process.env.QUENZO_SMOKE_OUT ??
  join(dirname(process.env.QUENZO_BIN ?? "bin/quenzo"), "..", "test-results");

/** A loopback port that was free a moment ago. */
export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export async function waitFor<T>(
  what: string,
  probe: () => Promise<T | undefined> | T | undefined,
  timeoutMs = 30_000,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let lastError: unknown;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value !== undefined && value !== null && value !== false) return value;
    } catch (e) {
      lastError = e;
    }
    await sleep(200);
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError}` : ""}`);
}

/** An X display of our own (Xvfb) with a small window manager, so windows really maximize. */
export async function startDisplay(): Promise<{ display: string; stop: () => void }> {
  const xvfb = spawn(
    "Xvfb",
    ["-displayfd", "1", "-screen", "0", "1600x900x24", "-nolisten", "tcp"],
    {
      stdio: ["ignore", "pipe", "ignore"],
    },
  );
  const number = await new Promise<string>((resolve, reject) => {
    let text = "";
    xvfb.stdout!.on("data", (chunk) => {
      text += chunk.toString();
      if (text.includes("\n")) resolve(text.trim());
    });
    xvfb.once("exit", () => reject(new Error("Xvfb did not start")));
  });
  const display = `:${number}`;
  const wm = spawn("openbox", [], { env: { ...process.env, DISPLAY: display }, stdio: "ignore" });
  await waitFor("the window manager", () => {
    const out = execFileSync("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], {
      env: { ...process.env, DISPLAY: display },
    }).toString();
    return out.includes("window id") || undefined;
  });
  return {
    display,
    stop: () => {
      wm.kill();
      xvfb.kill();
    },
  };
}

export type RunningApp = {
  process: ChildProcess;
  cdp: CdpSession;
  display: string;
  home: string;
  /** The wall-clock time (ms since the epoch) just before the program was spawned. */
  launchedAt: number;
  output: () => string;
  /**
   * After the program relaunched itself in place (same process, same debugging port), waits for
   * the old page's socket to close and attaches `cdp` to the new run's page.
   */
  reattach: () => Promise<CdpSession>;
  /** Ends the program as the system would (SIGTERM) and waits for it. */
  stop: () => Promise<void>;
};

export type StartOptions = {
  /** Persist the server role before start, so the host launches its data server on this port. */
  serverOnPort?: number;
  /** More environment for the program (a private print server, say). */
  env?: NodeJS.ProcessEnv;
  /** Prepares the fresh home folder (its `data` folder is the data root) before the start. */
  beforeStart?: (home: string) => void;
  /** An existing home folder to start in, kept when the program stops (a fresh one otherwise). */
  home?: string;
  /** How the page's address begins (the app's origin unless told). */
  pageUrl?: string;
};

/** Starts the real program on `display` with fresh per-user folders and a debugging port. */
export async function startQuenzo(
  binary: string,
  display: string,
  options: StartOptions = {},
): Promise<RunningApp> {
  const home = options.home ?? mkdtempSync(join(tmpdir(), "quenzo-smoke-"));
  const pageUrl = options.pageUrl ?? "quenzo://app";
  const port = await freePort();
  if (options.serverOnPort) {
    mkdirSync(join(home, "data"), { recursive: true });
    writeFileSync(join(home, "data", "app_mode.json"), '{\n  "server_mode": true\n}');
  }
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    DISPLAY: display,
    HOME: home,
    XDG_DATA_HOME: join(home, "share"),
    XDG_STATE_HOME: join(home, "state"),
    XDG_DOWNLOAD_DIR: join(home, "Downloads"),
    QUENZO_DATA_DIR: join(home, "data"),
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
  };
  Object.assign(env, options.env);
  if (options.serverOnPort) env.QUENZO_TEST_DATA_SERVER_PORT = String(options.serverOnPort);
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = "1";
  options.beforeStart?.(home);
  const launchedAt = performance.timeOrigin + performance.now();
  const child = spawn(binary, [], { env, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout!.on("data", (c) => (output += c.toString()));
  child.stderr!.on("data", (c) => (output += c.toString()));

  const pageTarget = () =>
    waitFor(
      "the page's debugging target",
      async () => {
        if (child.exitCode !== null) throw new Error(`quenzo exited early:\n${output}`);
        const res = await fetch(`http://127.0.0.1:${port}/json/list`);
        const targets = (await res.json()) as {
          type: string;
          url: string;
          webSocketDebuggerUrl: string;
        }[];
        return targets.find((t) => t.type === "page" && t.url.startsWith(pageUrl));
      },
      60_000,
    );
  const running: RunningApp = {
    process: child,
    cdp: await CdpSession.connect((await pageTarget()).webSocketDebuggerUrl),
    display,
    home,
    launchedAt,
    output: () => output,
    reattach: async () => {
      let timer: ReturnType<typeof setTimeout> | undefined;
      await Promise.race([
        running.cdp.closed,
        new Promise((_, reject) => {
          timer = setTimeout(() => reject(new Error("the page did not go away")), 60_000);
        }),
      ]).finally(() => clearTimeout(timer));
      running.cdp = await CdpSession.connect((await pageTarget()).webSocketDebuggerUrl);
      return running.cdp;
    },
    stop: async () => {
      running.cdp.close();
      if (child.exitCode === null) {
        const exited = new Promise((r) => child.once("exit", r));
        child.kill("SIGTERM");
        await Promise.race([exited, sleep(5000)]);
        if (child.exitCode === null) child.kill("SIGKILL");
      }
      if (!options.home) rmSync(home, { recursive: true, force: true });
    },
  };
  return running;
}

/**
 * Closes the program's window as a person would (Alt+F4, asked again until the exit box shows)
 * and confirms the exit box; answers the program's exit code.
 */
export async function closeAndConfirmExit(app: RunningApp): Promise<number | null> {
  const env = { ...process.env, DISPLAY: app.display };
  const xdotool = (...args: string[]) =>
    execFileSync("xdotool", args, { env, stdio: ["ignore", "pipe", "ignore"] }).toString();
  const hasBox = () => {
    try {
      return xdotool("search", "--name", "^Confirm Exit$").trim() !== "";
    } catch {
      return false;
    }
  };
  const exited = new Promise<number | null>((resolve) => app.process.once("exit", resolve));
  await waitFor("the exit box", async () => {
    if (hasBox()) return true;
    xdotool("search", "--name", "^Quenzo POS$", "windowactivate", "--sync");
    xdotool("key", "alt+F4");
    await sleep(500);
    return hasBox() || undefined;
  });
  try {
    xdotool("search", "--name", "^Confirm Exit$", "windowactivate", "--sync", "key", "Return");
  } catch {
    // The box may close before xdotool is done with it.
  }
  return exited;
}

/** The X properties of the top-level window titled `title`, as xprop prints them. */
export function windowProperties(display: string, title: string): string | undefined {
  const env = { ...process.env, DISPLAY: display };
  const list = execFileSync("xprop", ["-root", "_NET_CLIENT_LIST"], { env }).toString();
  for (const id of list.match(/0x[0-9a-f]+/g) ?? []) {
    const props = execFileSync("xprop", ["-id", id, "_NET_WM_NAME", "_NET_WM_STATE"], {
      env,
    }).toString();
    if (props.includes(`"${title}"`)) {
      const geometry = execFileSync("xwininfo", ["-id", id], { env }).toString();
      return props + geometry;
    }
  }
  return undefined;
}
