import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { waitFor } from "./quenzoApp";

const programs = ["/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/lib/cups/backend/socket"];

/** A print server of the test's own, on a socket in a temporary folder. */
export async function startPrivateCupsd(): Promise<{
  socket: string;
  addRawQueue: (name: string, port: number) => void;
  stop: () => Promise<void>;
}> {
  const missing = programs.find((p) => !existsSync(p));
  if (missing) throw new Error(`${missing} is not installed (cups-daemon, cups-client, cups)`);
  const root = mkdtempSync(join(tmpdir(), "quenzo-smoke-cupsd-"));
  for (const dir of ["spool", "cache", "state", "log", "ppd"]) mkdirSync(join(root, dir));
  const socket = join(root, "cups.sock");
  writeFileSync(
    join(root, "cupsd.conf"),
    `Listen ${socket}\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n` +
      "<Location />\nOrder allow,deny\nAllow all\n</Location>\n" +
      "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n",
  );
  writeFileSync(
    join(root, "cups-files.conf"),
    [
      `ServerRoot ${root}`,
      `RequestRoot ${join(root, "spool")}`,
      `TempDir ${join(root, "spool")}`,
      `CacheDir ${join(root, "cache")}`,
      `StateDir ${join(root, "state")}`,
      `ErrorLog ${join(root, "log/error_log")}`,
      `AccessLog ${join(root, "log/access_log")}`,
      `PageLog ${join(root, "log/page_log")}`,
      "ServerBin /usr/lib/cups",
      "DataDir /usr/share/cups",
      "SystemGroup root",
      "",
    ].join("\n"),
  );
  const daemon = spawn(
    "/usr/sbin/cupsd",
    ["-f", "-c", join(root, "cupsd.conf"), "-s", join(root, "cups-files.conf")],
    { stdio: "ignore" },
  );
  await waitFor("the private cupsd", () => existsSync(socket) || undefined, 10_000);
  return {
    socket,
    addRawQueue: (name, port) =>
      execFileSync("/usr/sbin/lpadmin", [
        "-h",
        socket,
        "-p",
        name,
        "-E",
        "-v",
        `socket://127.0.0.1:${port}`,
        "-m",
        "raw",
      ]),
    stop: async () => {
      // The daemon writes its state as it ends; the folder goes only once it has.
      const ended = new Promise((r) => daemon.once("exit", r));
      daemon.kill();
      await ended;
      rmSync(root, { recursive: true, force: true });
    },
  };
}
