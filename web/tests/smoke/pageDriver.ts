import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { freePort, startQuenzo, waitFor, type RunningApp, type StartOptions } from "./quenzoApp";

/**
 * What the start-up gate keeps on the device: a server terminal whose data server is on `url`,
 * with `local` as the terminal's own preferences when given.
 */
export function seedServerTerminal(dataRoot: string, url: string, local?: Record<string, unknown>) {
  execFileSync("python3", [
    "-c",
    `import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS local_settings (key TEXT PRIMARY KEY, value TEXT)")
pairs = sys.argv[2:]
db.executemany("INSERT OR REPLACE INTO local_settings VALUES (?, ?)", zip(pairs[::2], pairs[1::2]))
db.commit()`,
    join(dataRoot, "quenzo_settings.db"),
    "app_mode",
    JSON.stringify("server"),
    "quenzo_mode_setup_completed",
    "true",
    "pb_server_url",
    JSON.stringify(url),
    // Its first-time setup is behind it too: the wizard stays closed.
    "quenzo_setup_completed",
    JSON.stringify("true"),
    ...(local ? ["quenzo_local_settings", JSON.stringify(local)] : []),
  ]);
}

/**
 * The program on `display` as a server terminal seeded as above, its data server on a free
 * loopback port (`url`), with `env` beside the program's own.
 */
export async function startServerTerminal(
  binary: string,
  display: string,
  options: { local?: Record<string, unknown>; env?: StartOptions["env"] } = {},
): Promise<{ app: RunningApp; url: string }> {
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const app = await startQuenzo(binary, display, {
    serverOnPort: port,
    env: options.env,
    beforeStart: (home) => seedServerTerminal(join(home, "data"), url, options.local),
  });
  return { app, url };
}

/** The first administrator's password, once the program has written it at its first start. */
export const firstAdminPassword = (app: RunningApp) =>
  waitFor("the first administrator", () => {
    const initial = join(app.home, ".config", "com.dorvask.quenzo", "initial-admin.json");
    return JSON.parse(readFileSync(initial, "utf8")).password as string;
  });

/** The page's element with `data-testid` `id`, as an expression for `evaluate`. */
export const testId = (id: string) => `document.querySelector('[data-testid="${id}"]')`;

/**
 * Drives the program's page as a person would: elements are named by page expressions and
 * clicked with the real mouse. Asks `app` for the program at each call, so it can be made before
 * the program starts and follows a relaunch.
 */
export function pageDriver(app: () => RunningApp) {
  const evaluate = <T>(expression: string) => app().cdp.evaluate<T>(expression);
  const shows = (what: string, element: string, timeoutMs = 30_000) =>
    waitFor(what, () => evaluate<boolean>(`!!(${element})`), timeoutMs);

  // A real mouse click at the middle of the element, once it is shown and enabled.
  const click = async (what: string, element: string) => {
    const at = await waitFor<{ x: number; y: number }>(
      what,
      async () =>
        (await evaluate<{ x: number; y: number } | null>(`(() => {
        const el = ${element};
        if (!el || el.disabled) return null;
        el.scrollIntoView({ block: "center" });
        const r = el.getBoundingClientRect();
        return r.width > 0 && r.height > 0 ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;
      })()`)) ?? undefined,
    );
    for (const event of ["mouseMoved", "mousePressed", "mouseReleased"]) {
      await app().cdp.send("Input.dispatchMouseEvent", {
        type: event,
        x: at.x,
        y: at.y,
        button: "left",
        clickCount: event === "mouseMoved" ? 0 : 1,
      });
    }
  };
  // Text goes to whatever holds the focus, and a popup that just closed hands the focus back to
  // its opener a moment later: the text is typed only once the field itself has it.
  const focus = async (what: string, element: string) => {
    await click(what, element);
    await waitFor(`${what} to take the focus`, async () => {
      if (await evaluate<boolean>(`document.activeElement === ${element}`)) return true;
      await click(what, element);
      return undefined;
    });
  };
  const type = async (what: string, element: string, text: string) => {
    await focus(what, element);
    await app().cdp.send("Input.insertText", { text });
  };

  /**
   * Signs `name` in on the sign-in form, each step once the page shows the one before took: a
   * click on a page still busy starting can be lost. Answers the names the employee list showed.
   */
  const signIn = async (password: string, name = "admin") => {
    const picker = `document.querySelector("#signin-user")`;
    const option = `[...document.querySelectorAll('[role="option"] button')]
      .find((b) => b.querySelector("span:not(.access-avatar)")?.textContent.trim() === ${JSON.stringify(name)})`;
    await shows("the sign-in form", testId("signin-form"), 60_000);
    await waitFor(`${name} in the employee list`, async () => {
      if (await evaluate<boolean>(`!!(${option})`)) return true;
      if (!(await evaluate<boolean>(`${picker}?.getAttribute("aria-expanded") === "true"`)))
        await click("the employee list", picker);
      return undefined;
    });
    const names = await evaluate<string[]>(
      `[...document.querySelectorAll('[role="option"] button > span:not(.access-avatar)')]
        .map((s) => s.textContent.trim())`,
    );
    await click(name, option);
    await waitFor(`${name} chosen`, () =>
      evaluate<boolean>(
        `${picker}.getAttribute("aria-expanded") === "false" && ${picker}.textContent.includes(${JSON.stringify(name)})`,
      ),
    );
    const field = `document.querySelector("#signin-password")`;
    // Typed again over what is there until the field holds it whole.
    await waitFor("the password typed", async () => {
      if (await evaluate<boolean>(`${field}.value === ${JSON.stringify(password)}`)) return true;
      await focus("the password", field);
      await evaluate(`${field}.select()`);
      await app().cdp.send("Input.insertText", { text: password });
      return undefined;
    });
    await click("Login", `${testId("signin-form")}.querySelector('button[type="submit"]')`);
    await waitFor("the dashboard", () =>
      evaluate<boolean>(`location.pathname === "/dashboard" && !!${testId("app-header")}`),
    );
    return names;
  };
  const pressEscape = async () => {
    for (const type of ["keyDown", "keyUp"]) {
      await app().cdp.send("Input.dispatchKeyEvent", {
        type,
        key: "Escape",
        code: "Escape",
        windowsVirtualKeyCode: 27,
      });
    }
  };
  return { evaluate, shows, click, type, pressEscape, signIn };
}
