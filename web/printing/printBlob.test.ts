// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useToastStore } from "../shell/providers/toast";

const host = vi.hoisted(() => ({
  inHost: true,
  calls: [] as Array<[string, string, Record<string, unknown>]>,
  failOn: "" as string,
  chosen: "" as string,
}));
vi.mock("../shell/bridge", async (importOriginal) => {
  const real = await importOriginal<typeof import("../shell/bridge")>();
  const invokePlugin = async (
    plugin: string,
    command: string,
    args: Record<string, unknown> = {},
  ) => {
    host.calls.push([plugin, command, args]);
    if (command === host.failOn) throw `Print failed: no queue`;
    if (command === "resolve_directory") return "/tmp";
    if (command === "join") return (args.paths as string[]).join("/");
    if (command === "print_pdf_or_choose") return host.chosen || args.printer;
    return "";
  };
  return {
    ...real,
    get isDesktopHost() {
      return host.inHost;
    },
    invokePlugin,
    fs: {
      writeFile: (p: string, data: Uint8Array) =>
        invokePlugin("fs", "write_file", { path: p, size: data.length }),
    },
    path: {
      resolveDirectory: (directory: string) =>
        invokePlugin("path", "resolve_directory", { directory }),
      join: (...paths: string[]) => invokePlugin("path", "join", { paths }),
    },
  };
});

const { getPrinters, printBlob, printPdf } = await import("./printBlob");

const pdf = () => new Blob([new Uint8Array([0x25, 0x50, 0x44, 0x46])], { type: "application/pdf" });
const toastTitles: string[] = [];
let stopWatching = () => {};
const printCalls = () =>
  host.calls.filter(([, c]) => c === "print_pdf_or_choose").map(([, , a]) => a);
const opened = vi.fn();

beforeEach(() => {
  host.inHost = true;
  host.failOn = "";
  host.chosen = "";
  host.calls.length = 0;
  opened.mockReset().mockReturnValue({});
  window.open = opened as never;
  toastTitles.length = 0;
  useSettingsStore.setState({ printerName: "" });
  useToastStore.setState({ toasts: [] });
  stopWatching = useToastStore.subscribe((s) =>
    s.toasts.forEach((t) => toastTitles.push(String(t.title))),
  );
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  URL.createObjectURL = vi.fn(() => "blob:pdf");
  URL.revokeObjectURL = vi.fn();
});
afterEach(() => {
  stopWatching();
  vi.restoreAllMocks();
  document.body.innerHTML = "";
});

describe("printBlob", () => {
  it("writes a temporary PDF and hands it to the plug-in with exactly five keys", async () => {
    useSettingsStore.setState({ printerName: "Kitchen-Laser" });
    expect(await printBlob(pdf())).toEqual({ ok: true, path: "native-pdf" });
    const [args] = printCalls();
    expect(Object.keys(args).sort()).toEqual(
      ["id", "path", "print_settings", "printer", "remove_after_print"].sort(),
    );
    expect(args).toMatchObject({
      printer: "Kitchen-Laser",
      print_settings: "",
      remove_after_print: true,
    });
    expect(args.path).toMatch(/^\/tmp\/print_\d+_\d+[0-9a-f]{8}\.pdf$/);
    expect(args.id).toMatch(/^job_\d+_\d+[0-9a-f]{8}$/);
    expect(host.calls.find(([, c]) => c === "write_file")?.[2]).toEqual({
      path: args.path,
      size: 4,
    });
    expect(toastTitles).toContain("Printing Document");
    expect(toastTitles).toContain("Print Complete ");
  });

  it("names the default printer for people but passes the plug-in an empty name", async () => {
    await printBlob(pdf(), "");
    expect(printCalls()[0].printer).toBe("");
    const shown = useToastStore.getState().toasts[0];
    expect(shown.description).toBe("Successfully sent to Default Printer.");
  });

  it("never gives two prints in one millisecond the same file or job", async () => {
    vi.spyOn(Date, "now").mockReturnValue(1_700_000_000_000);
    await Promise.all([printBlob(pdf(), "P", true), printBlob(pdf(), "P", true)]);
    const [a, b] = printCalls();
    expect(a.path).not.toBe(b.path);
    expect(a.id).not.toBe(b.id);
  });

  it("names the printer the host printed on when its own refused the file", async () => {
    host.chosen = "Office";
    expect(await printBlob(pdf(), "Gone")).toEqual({ ok: true, path: "native-pdf" });
    expect(printCalls()[0].printer).toBe("Gone");
    const shown = useToastStore.getState().toasts[0];
    expect(shown.description).toBe("Successfully sent to Office.");
  });

  it("says why with a red toast when no printer took it, and never prints a frame", async () => {
    host.failOn = "print_pdf_or_choose";
    expect(await printBlob(pdf(), "P")).toEqual({
      ok: false,
      path: "native-pdf",
      reason: "transport-failed",
    });
    const shown = useToastStore.getState().toasts[0];
    expect(shown).toMatchObject({ title: "Print Error", variant: "destructive" });
    expect(shown.description).toBe("Native print failed: Print failed: no queue");
    expect(document.querySelector("iframe")).toBeNull();
    expect(opened).not.toHaveBeenCalled();
  });

  it("outside the host opens the PDF in its own tab, and silent shows no toast", async () => {
    host.inHost = false;
    expect(await printBlob(pdf(), null, true)).toEqual({
      ok: false,
      path: "iframe",
      reason: "unconfirmed",
    });
    expect(opened).toHaveBeenCalledWith("blob:pdf", "_blank");
    expect(printCalls()).toEqual([]);
    expect(toastTitles).toEqual([]);
    expect(document.querySelector("iframe")).toBeNull();
    host.inHost = true;
    host.failOn = "print_pdf_or_choose";
    await printBlob(pdf(), "P", true);
    expect(toastTitles).toEqual([]);
  });

  it("offers the PDF as a download when the tab is blocked", async () => {
    host.inHost = false;
    opened.mockReturnValue(null);
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(() => {});
    await printBlob(pdf(), null, true);
    expect(click).toHaveBeenCalledTimes(1);
    const link = click.mock.instances[0] as unknown as HTMLAnchorElement;
    expect(link.getAttribute("href")).toBe("blob:pdf");
    expect(link.download).toMatch(/^print_\d+_\d+[0-9a-f]{8}\.pdf$/);
  });
});

describe("printer plug-in calls", () => {
  it("passes only the five print keys and lists printers without arguments", async () => {
    await printPdf({
      id: "j",
      path: "/tmp/a.pdf",
      printer: "P",
      print_settings: "",
      remove_after_print: true,
      extra: "dropped",
    });
    await getPrinters();
    expect(host.calls).toEqual([
      [
        "printer",
        "print_pdf",
        { id: "j", path: "/tmp/a.pdf", printer: "P", print_settings: "", remove_after_print: true },
      ],
      ["printer", "get_printers", {}],
    ]);
  });
});
