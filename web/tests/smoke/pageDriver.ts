import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { waitFor, type RunningApp } from "./quenzoApp";

/** What the start-up gate keeps on the device: a server terminal whose data server is on `url`. */
export function seedServerTerminal(dataRoot: string, url: string) {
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
  ]);
}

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
  const type = async (what: string, element: string, text: string) => {
    await click(what, element);
    await app().cdp.send("Input.insertText", { text });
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
  return { evaluate, shows, click, type, pressEscape };
}
