// How long a server terminal takes from the program's launch to its sign-in screen drawn (its staff
// list in), with a year of data in its store (100,000 orders), in the real program under its own
// Xvfb. Its floor: the same program, window and data server on the same store, the window showing
// a static page that draws its screen once the data server gave two healthy answers 500 ms apart
// by plain fetch, the wait every start of a server terminal must make. Beside it, the same static
// page drawn at once, which waits for nothing. All say "drawn" the same way: the page marks the
// task after the frame that shows the screen (`markStartScreenDrawn`, web/shell/perf.ts), and the
// figure is that mark's wall-clock time less the launch's. The runs alternate, the program's and
// the floors'. Prints their medians and a [figure] line for scripts/bench.sh; not part of the test
// suite.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { START_SCREEN_DRAWN } from "../../shell/perf";
import { seedServerTerminal } from "../smoke/pageDriver";
import {
  freePort,
  startDisplay,
  startQuenzo,
  waitFor,
  type RunningApp,
  type StartOptions,
} from "../smoke/quenzoApp";
import { figure, percentile, report } from "./benchFigures";

const binary = process.env.QUENZO_BIN ?? "";
const RUNS = 9;
const ORDERS = 100_000;
const DAYS = 365;

const markDrawn = `requestAnimationFrame(() => setTimeout(() => performance.mark(${JSON.stringify(
  START_SCREEN_DRAWN,
)}), 0));`;

const screen = `<h1>Quenzo</h1><p>Sign in</p>`;

/** The old floor: a screen of text, drawn at once as the page is parsed. */
const drawnAtOnce = `<!doctype html>
<html><head><meta charset="utf-8"><title>Quenzo POS</title></head>
<body>${screen}<script>${markDrawn}</script></body></html>`;

/** The floor: the screen drawn after two healthy answers in a row, a request every 500 ms. */
const afterHealthWait = (url: string) => `<!doctype html>
<html><head><meta charset="utf-8"><title>Quenzo POS</title></head>
<body><script>let inARow = 0;
const check = () => fetch(${JSON.stringify(`${url}/api/health`)}, { cache: "no-store" })
  .then((answer) => answer.ok, () => false)
  .then((ok) => {
    inARow = ok ? inARow + 1 : 0;
    if (inARow < 2) return void setTimeout(check, 500);
    document.body.insertAdjacentHTML("beforeend", ${JSON.stringify(screen)});
    ${markDrawn}
  });
check();</script></body></html>`;

/** A year of a restaurant's orders straight into the store, three lines each, about 274 a day. */
function seedYearOfOrders(database: string): void {
  execFileSync("python3", [
    "-c",
    `import json, random, sqlite3, string, sys, datetime
db = sqlite3.connect(sys.argv[1])
count, days = int(sys.argv[2]), int(sys.argv[3])
rnd = random.Random(7)
alphabet = string.ascii_lowercase + string.digits
start = datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(days=days)
def rows():
    for i in range(count):
        at = (start + datetime.timedelta(seconds=i * days * 86400 // count)).strftime("%Y-%m-%d %H:%M:%S.000Z")
        lines = [{"id": f"l{i}-{n}", "name": f"Dish {rnd.randrange(200)}", "quantity": 1 + n % 2,
                  "price": 6 + n, "basePrice": 6 + n} for n in range(3)]
        total = sum(l["price"] * l["quantity"] for l in lines)
        yield ("".join(rnd.choice(alphabet) for _ in range(15)), f"{i + 1:06d}", "completed", "paid",
               "cash", "POS", total, json.dumps(lines), at, at, at)
db.executemany("INSERT INTO orders (id, order_number, status, payment_status, payment_method, "
               "source, total, items, timestamp, created, updated) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", rows())
db.commit()`,
    database,
    String(ORDERS),
    String(DAYS),
  ]);
}

const answers = async (url: string) => {
  try {
    return (await fetch(`${url}/api/health`)).ok;
  } catch {
    return false;
  }
};

describe("a server terminal's start with a year of data", () => {
  let stopDisplay = () => {};
  let display = "";
  let home = "";
  let pageFolder = "";
  let url = "";
  let port = 0;

  /** Where a start's time went, in ms from the launch, read from the page's own timeline. */
  type Stages = Record<string, number>;

  /**
   * One start: ms from the launch to the screen marked drawn, to the data server's first answer
   * (the bench's own check), and the page's stages.
   */
  async function start(
    options: StartOptions,
  ): Promise<{ drawn: number; served: number; stages: Stages }> {
    let app: RunningApp | undefined;
    try {
      app = await startQuenzo(binary, display, { ...options, home, serverOnPort: port });
      const launched = app.launchedAt;
      const running = app;
      const served = waitFor("the data server", () => answers(url) || undefined, 120_000).then(
        () => performance.timeOrigin + performance.now() - launched,
      );
      const drawnAt = await waitFor(
        "the start screen drawn",
        async () =>
          (await running.cdp.evaluate<number | null>(
            `(() => {
              const [mark] = performance.getEntriesByName(${JSON.stringify(START_SCREEN_DRAWN)});
              return mark ? performance.timeOrigin + mark.startTime : null;
            })()`,
          )) ?? undefined,
        120_000,
      );
      const timeline = await running.cdp.evaluate<{
        origin: number;
        dom: number;
        requests: { name: string; start: number; end: number }[];
      }>(`(() => {
        const [page] = performance.getEntriesByType("navigation");
        return {
          origin: performance.timeOrigin,
          dom: page ? page.domContentLoadedEventEnd : 0,
          requests: performance.getEntriesByType("resource")
            .map((r) => ({ name: r.name, start: r.startTime, end: r.responseEnd })),
        };
      })()`);
      const since = (ms: number) => timeline.origin + ms - launched;
      const health = timeline.requests.filter((r) => r.name.includes("/api/health"));
      const staff = timeline.requests.find((r) => r.name.includes("/api/collections/users/"));
      const stages: Stages = { "page's navigation": since(0), "DOM ready": since(timeline.dom) };
      if (health.length) {
        stages["first health check"] = since(health[0].start);
        stages["last health answer"] = since(health.at(-1)!.end);
      }
      // The staff list goes out as the health wait passes: the one stage a wait off the page's
      // main thread, whose requests the page's timeline does not hold, still shows.
      if (staff) {
        stages["staff list asked"] = since(staff.start);
        stages["staff list in"] = since(staff.end);
      }
      // The floor's run too waits for the store to be open, so no run stops the server mid-start.
      return { drawn: drawnAt - launched, served: await served, stages };
    } finally {
      await app?.stop();
      // The next start must find the port free, or its launch would serve nothing of its own.
      await waitFor("the data server to end", async () => !(await answers(url)), 30_000);
    }
  }

  beforeAll(async () => {
    const started = await startDisplay();
    stopDisplay = started.stop;
    display = started.display;
    home = mkdtempSync(join(tmpdir(), "quenzo-startup-"));
    pageFolder = mkdtempSync(join(tmpdir(), "quenzo-startup-page-"));
    port = await freePort();
    url = `http://127.0.0.1:${port}`;
    writeFileSync(join(pageFolder, "health.html"), afterHealthWait(url));
    writeFileSync(join(pageFolder, "index.html"), drawnAtOnce);
    mkdirSync(join(home, "data"));
    seedServerTerminal(join(home, "data"), url);
    // The first start makes the store and its first administrator; the year goes in after it.
    await start({});
    seedYearOfOrders(join(home, "data", "pb_data", "data.db"));
  }, 300_000);

  afterAll(() => {
    stopDisplay();
    if (home) rmSync(home, { recursive: true, force: true });
    if (pageFolder) rmSync(pageFolder, { recursive: true, force: true });
  });

  it("from the launch to the sign-in screen drawn, against a static page", async () => {
    const app = { drawn: [] as number[], served: [] as number[], stages: [] as Stages[] };
    const floor = { drawn: [] as number[], served: [] as number[] };
    const bare = { drawn: [] as number[] };
    const shown = (page: string): StartOptions => ({
      env: { QUENZO_TEST_START_PAGE: join(pageFolder, page) },
      pageUrl: "file://",
    });
    const afterWait = shown("health.html");
    const atOnce = shown("index.html");
    // One start of each first, unmeasured: the system's file cache then holds them alike.
    await start({});
    await start(afterWait);
    await start(atOnce);
    for (let run = 0; run < RUNS; run++) {
      const pages = await start({});
      app.drawn.push(pages.drawn);
      app.served.push(pages.served);
      app.stages.push(pages.stages);
      const still = await start(afterWait);
      floor.drawn.push(still.drawn);
      floor.served.push(still.served);
      bare.drawn.push((await start(atOnce)).drawn);
    }
    const median = (times: number[]) =>
      percentile(
        [...times].sort((a, b) => a - b),
        50,
      );
    report("launch to the sign-in screen drawn", app.drawn, 3000);
    report("launch to the static page drawn after the health wait (floor)", floor.drawn, 3000);
    report("launch to the static page drawn at once", bare.drawn, 3000);
    report("launch to the data server's first answer, with the pages", app.served, 3000);
    report("launch to the data server's first answer, with the floor's page", floor.served, 3000);
    const stages = Object.keys(app.stages[0])
      .map((stage) => `${stage} ${median(app.stages.map((s) => s[stage] ?? NaN)).toFixed(0)}`)
      .join(", ");
    console.log(`[bench] the pages' start, medians in ms from the launch: ${stages}`);
    console.log(
      `[bench] the sign-in screen against the static page drawn at once, which waits for no ` +
        `health answer: ${(median(app.drawn) / median(bare.drawn)).toFixed(2)} ×`,
    );
    figure(
      `start-up, launch to the sign-in screen drawn, ${ORDERS.toLocaleString("en-US")} orders, median`,
      median(app.drawn),
      median(floor.drawn),
      "ms",
      "<=",
      1.5,
    );
    expect(Number.isFinite(median(app.drawn))).toBe(true);
  }, 1_200_000);
});
