// A picture of every built screen, in English and in Arabic, at 1600x900, left in the results
// folder's screens/ for a person to look over. Each screen is reached the way a person would;
// the pictures themselves are not compared with anything.
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { getTranslator } from "../../i18n/translation";
import { firstAdminPassword, pageDriver, startServerTerminal, testId } from "./pageDriver";
import { smokeResultsDir, startDisplay, waitFor, type RunningApp } from "./quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";
const screensDir = join(smokeResultsDir, "screens");
const WIDTH = 1600;
const HEIGHT = 900;
const LANGUAGES = ["en", "ar"] as const;
type Language = (typeof LANGUAGES)[number];

describe("every built screen, pictured", () => {
  let stopDisplay = () => {};
  let app: RunningApp;
  let adminPassword = "";
  const { evaluate, shows, click, pressEscape, signIn } = pageDriver(() => app);

  // Moves within the page as a link would, so the session stays as it is.
  const visit = async (path: string, screen: string) => {
    await evaluate(`(() => {
      history.pushState(null, "", ${JSON.stringify(path)});
      dispatchEvent(new PopStateEvent("popstate"));
    })()`);
    await waitFor(`${path} to show ${screen}`, () =>
      evaluate<boolean>(`location.pathname === ${JSON.stringify(path)} && !!${testId(screen)}`),
    );
  };

  // The language list of the start page and of the header share their items' markup.
  const chooseLanguage = async (language: Language, within: string, trigger = "[aria-label]") => {
    await click(
      "the language list",
      `${testId(within)}.querySelector("[aria-haspopup]${trigger}")`,
    );
    await click(
      language,
      `[...document.querySelectorAll('[role="menuitemradio"]')]
        .find((item) => item.querySelector('[lang="${language}"]'))`,
    );
    await waitFor(`the page in ${language}`, () =>
      evaluate<boolean>(`document.documentElement.lang === "${language}"`),
    );
  };

  // Checks the direction, lets transitions and fetched data settle, then writes the picture.
  const picture = async (name: string, language: Language) => {
    expect(await evaluate<string>("document.documentElement.dir")).toBe(
      language === "ar" ? "rtl" : "ltr",
    );
    await evaluate("document.fonts.ready.then(() => new Promise((r) => setTimeout(r, 400)))");
    const { data } = await app.cdp.send<{ data: string }>("Page.captureScreenshot", {
      format: "png",
    });
    const file = join(screensDir, `${name}-${language}.png`);
    writeFileSync(file, Buffer.from(data, "base64"));
    const png = readFileSync(file);
    expect(png.subarray(1, 4).toString("latin1")).toBe("PNG");
    expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([WIDTH, HEIGHT]);
  };

  beforeAll(async () => {
    const screen = await startDisplay();
    stopDisplay = screen.stop;
    ({ app } = await startServerTerminal(binary, screen.display));
    // The page lays out at exactly the picture's size, whatever the window manager's frame takes.
    await app.cdp.send("Emulation.setDeviceMetricsOverride", {
      width: WIDTH,
      height: HEIGHT,
      deviceScaleFactor: 1,
      mobile: false,
    });
    await shows("the sign-in form", testId("signin-form"), 60_000);
    adminPassword = await firstAdminPassword(app);
    rmSync(screensDir, { recursive: true, force: true });
    mkdirSync(screensDir, { recursive: true });
  }, 120_000);

  afterAll(async () => {
    await app?.stop();
    stopDisplay();
  });

  it("pictures the start page's sign-in step in both languages", async () => {
    for (const language of [...LANGUAGES].reverse()) {
      await chooseLanguage(language, "start-page");
      await shows("the sign-in form", testId("signin-form"));
      expect(await evaluate<string>("location.pathname")).toBe("/");
      await picture("sign-in", language);
    }
  });

  it("signs in as the first administrator", async () => {
    await signIn(adminPassword);
  }, 90_000);

  it.each(LANGUAGES)("pictures every screen behind the sign-in in %s", async (language) => {
    const t = getTranslator(language);
    await visit("/dashboard", "app-header");
    // The header's first menu is the Menu; the language list is named in English until switched.
    if (language !== "en") await chooseLanguage(language, "app-header", "[aria-label='Language']");
    await picture("dashboard", language);

    // Backup, restore and the fiscal exercise share the header menu's dialog.
    await click(
      "the header menu",
      `${testId("app-header")}.querySelector('[aria-haspopup][aria-label=${JSON.stringify(
        t("header.menu", "Menu"),
      )}]')`,
    );
    await click(
      "Backup",
      `[...document.querySelectorAll('[role="menuitem"]')]
        .find((b) => b.textContent.trim() === ${JSON.stringify(t("header.backup", "Backup"))})`,
    );
    await shows("the backup panel", testId("backup-now"));
    await picture("backup", language);
    await click("Back", testId("backup-back"));
    await shows("the choice of actions", testId("backup-card-restore"));
    await picture("backup-restore", language);
    await click("Restore from a backup", testId("backup-card-restore"));
    await shows("the restore panel", testId("restore-choose"));
    await picture("restore", language);
    await click("Back", testId("backup-back"));
    await click("New Exercise…", testId("backup-card-exercise"));
    await shows("the fiscal exercise", testId("exercise-view"));
    await shows("the exercises loaded", `${testId("exercise-refresh")}?.disabled === false`);
    await picture("fiscal-exercise", language);
    await pressEscape();
    await waitFor("the dialog to close", () => evaluate<boolean>(`!${testId("backup-restore")}`));

    await visit("/staff", "staff-page");
    await shows("the staff list", testId("staff-card"));
    await picture("staff", language);
    await click("More", `${testId("bottom-nav")}.querySelector("button")`);
    await shows("the More menu", testId("more-menu"));
    await picture("more-menu", language);
    await pressEscape();
    await waitFor("the More menu to close", () => evaluate<boolean>(`!${testId("more-menu")}`));

    await visit("/no-such-screen", "not-found-page");
    await picture("not-found", language);
  });
});
