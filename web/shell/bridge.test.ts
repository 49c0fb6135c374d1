import { afterEach, describe, expect, it, vi } from "vitest";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { HostBridge } from "./bridge";

async function loadBridge() {
  vi.resetModules();
  return import("./bridge");
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("bridge outside the desktop host", () => {
  it("says it is not in the host and rejects every call with a plain text", async () => {
    const bridge = await loadBridge();
    expect(bridge.isDesktopHost).toBe(false);
    await expect(bridge.invoke("get_app_version")).rejects.toBe(
      "get_app_version is only available in the Quenzo desktop application",
    );
    await expect(bridge.invokePlugin("sql", "load", { db: "sqlite:x" })).rejects.toBe(
      "plugin:sql|load is only available in the Quenzo desktop application",
    );
    await expect(bridge.listen("cloud-status", () => {})).rejects.toMatch(/plugin:event\|listen/);
  });
});

describe("bridge inside the desktop host", () => {
  function stubHost(overrides: Partial<HostBridge> = {}) {
    const host: HostBridge = {
      invoke: vi.fn(async () => "2.0.1"),
      listen: vi.fn(async () => async () => {}),
      unlisten: vi.fn(async () => {}),
      ...overrides,
    };
    vi.stubGlobal("window", { __QUENZO__: host });
    return host;
  }

  it("hands calls to the host and passes its answers and refusals through unchanged", async () => {
    const host = stubHost({
      invoke: vi.fn(async (command: string) => {
        if (command === "plugin:sql|close") throw "Command plugin:sql|close not allowed by ACL";
        return "2.0.1";
      }),
    });
    const bridge = await loadBridge();
    expect(bridge.isDesktopHost).toBe(true);

    await expect(bridge.invoke("get_app_version")).resolves.toBe("2.0.1");
    expect(host.invoke).toHaveBeenCalledWith("get_app_version", {});

    const refusal = bridge.invokePlugin("sql", "close", { db: "sqlite:quenzo_settings.db" });
    await expect(refusal).rejects.toBe("Command plugin:sql|close not allowed by ACL");
    expect(host.invoke).toHaveBeenCalledWith("plugin:sql|close", {
      db: "sqlite:quenzo_settings.db",
    });
  });

  it("emits through the host's event plug-in", async () => {
    const host = stubHost({ invoke: vi.fn(async () => null) });
    const bridge = await loadBridge();
    await bridge.emit("smoke-test", { n: 1 });
    await bridge.emit("ping");
    expect(host.invoke).toHaveBeenNthCalledWith(1, "plugin:event|emit", {
      event: "smoke-test",
      payload: { n: 1 },
    });
    expect(host.invoke).toHaveBeenNthCalledWith(2, "plugin:event|emit", {
      event: "ping",
      payload: null,
    });
  });
});

describe("plug-in helpers", () => {
  it("send the argument shapes the host takes", async () => {
    const calls: Array<[string, unknown]> = [];
    vi.stubGlobal("window", {
      __QUENZO__: {
        invoke: vi.fn(async (command: string, args: unknown) => {
          calls.push([command, args]);
          return null;
        }),
        listen: vi.fn(),
        unlisten: vi.fn(),
      },
    });
    const bridge = await loadBridge();
    const db = "sqlite:quenzo_settings.db";
    await bridge.sql.load(db);
    await bridge.sql.execute(db, "DELETE FROM local_settings WHERE key = $1", ["app_mode"]);
    await bridge.sql.select(db, "SELECT * FROM local_settings");
    await bridge.fs.writeFile("/tmp/print_1.pdf", new Uint8Array([37, 80, 255]));
    await bridge.fs.writeTextFile("menu-export.json", "{}");
    await bridge.path.resolveDirectory("Temp");
    await bridge.path.join("/tmp", "print_1.pdf");
    await bridge.openLink("https://wa.me/1");
    await bridge.relaunch();
    expect(calls).toEqual([
      ["plugin:sql|load", { db }],
      [
        "plugin:sql|execute",
        { db, query: "DELETE FROM local_settings WHERE key = $1", values: ["app_mode"] },
      ],
      ["plugin:sql|select", { db, query: "SELECT * FROM local_settings", values: [] }],
      [
        "plugin:fs|write_file",
        { path: "/tmp/print_1.pdf", data: [37, 80, 255], baseDir: undefined },
      ],
      [
        "plugin:fs|write_text_file",
        { path: "menu-export.json", contents: "{}", baseDir: undefined },
      ],
      ["plugin:path|resolve_directory", { directory: "Temp", path: undefined }],
      ["plugin:path|join", { paths: ["/tmp", "print_1.pdf"] }],
      ["plugin:shell|open", { path: "https://wa.me/1" }],
      ["plugin:process|restart", {}],
    ]);
  });
});

// The script the host injects into every document, taken from the host's source, run against a
// stand-in web channel.
describe("the host's injected bootstrap", () => {
  const source = readFileSync(
    fileURLToPath(new URL("../../src/shell/bridge_bootstrap.cpp", import.meta.url)),
    "utf8",
  );
  const script = source.slice(source.indexOf('R"js(') + 5, source.indexOf(')js"'));

  type Reply = (token: string, id: string, ok: boolean, text: string) => void;
  type Event = (event: string, payload: string) => void;

  function boot() {
    const sent: Array<{ token: string; id: string; command: string; args: unknown }> = [];
    let onReply: Reply = () => {};
    let onEvent: Event = () => {};
    let ready: (channel: unknown) => void = () => {};
    class FakeChannel {
      constructor(_transport: unknown, callback: (channel: unknown) => void) {
        ready = callback;
      }
    }
    const page: { __QUENZO__?: HostBridge; qt: unknown } = { qt: { webChannelTransport: {} } };
    new Function("window", "QWebChannel", "qt", script)(page, FakeChannel, page.qt);
    const channelUp = () =>
      ready({
        objects: {
          quenzo: {
            invoke: (token: string, id: string, command: string, args: string) =>
              sent.push({ token, id, command, args: JSON.parse(args) }),
            reply: { connect: (fn: Reply) => (onReply = fn) },
            event: { connect: (fn: Event) => (onEvent = fn) },
          },
        },
      });
    return {
      host: page.__QUENZO__!,
      sent,
      channelUp,
      reply: (...a: Parameters<Reply>) => onReply(...a),
      event: (...a: Parameters<Event>) => onEvent(...a),
    };
  }

  it("is there from the first script and holds early calls until the channel is up", async () => {
    const page = boot();
    const version = page.host.invoke("get_app_version");
    expect(page.sent).toEqual([]);
    page.channelUp();
    expect(page.sent).toMatchObject([{ id: "1", command: "get_app_version", args: {} }]);
    page.reply(page.sent[0].token, "1", true, '"2.0.1"');
    await expect(version).resolves.toBe("2.0.1");
  });

  it("rejects with the plain text and ignores replies meant for another document", async () => {
    const page = boot();
    page.channelUp();
    const close = page.host.invoke("plugin:sql|close", { db: "sqlite:quenzo_settings.db" });
    const { token } = page.sent[0];
    page.reply("an-older-document", "1", true, "null");
    page.reply(token, "1", false, "Command plugin:sql|close not allowed by ACL");
    await expect(close).rejects.toBe("Command plugin:sql|close not allowed by ACL");
  });

  it("delivers events to listeners until they unlisten", async () => {
    const page = boot();
    page.channelUp();
    const seen: unknown[] = [];
    const listening = page.host.listen("backup-progress", (e) => seen.push(e.payload));
    expect(page.sent[0]).toMatchObject({
      command: "plugin:event|listen",
      args: { event: "backup-progress" },
    });
    page.reply(page.sent[0].token, "1", true, "5");
    const stop = await listening;

    page.event("backup-progress", '{"index":1,"total":7,"step":"validating"}');
    page.event("cloud-status", "{}");
    expect(seen).toEqual([{ index: 1, total: 7, step: "validating" }]);

    const stopped = stop();
    expect(page.sent[1]).toMatchObject({
      command: "plugin:event|unlisten",
      args: { event: "backup-progress", eventId: 5 },
    });
    page.reply(page.sent[1].token, "2", true, "null");
    await stopped;
    page.event("backup-progress", "{}");
    expect(seen).toHaveLength(1);
  });
});
