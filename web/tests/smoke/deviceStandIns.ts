// Stand-ins for the devices on the far side of the program's device commands.
import { spawn, type ChildProcess } from "node:child_process";
import { createServer, type Server } from "node:net";
import { startPrivateCupsd } from "./privateCupsd";
import { startDisplay, startQuenzo, waitFor, type RunningApp } from "./quenzoApp";

/** A printer stand-in on loopback that keeps what each connection sent. */
export function printerListener(): Promise<{ server: Server; port: number; jobs: Buffer[] }> {
  return new Promise((resolve) => {
    const jobs: Buffer[] = [];
    const server = createServer((socket) => {
      const chunks: Buffer[] = [];
      socket.on("data", (c: Buffer) => chunks.push(c));
      socket.on("end", () => jobs.push(Buffer.concat(chunks)));
    });
    server.listen(0, "127.0.0.1", () =>
      resolve({ server, port: (server.address() as { port: number }).port, jobs }),
    );
  });
}

/**
 * A pty whose far end reports every byte it receives as hex, one chunk a line: `device` is the
 * name to open, `received()` all bytes so far as one hex text.
 */
export async function hexPty(): Promise<{
  device: string;
  received: () => string;
  process: ChildProcess;
}> {
  const pty = spawn(
    "/usr/bin/python3",
    [
      "-c",
      "import os,pty,sys\nm,s=pty.openpty()\nprint(os.ttyname(s),flush=True)\n" +
        "while True:\n d=os.read(m,4096)\n print(d.hex(),flush=True)",
    ],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  let output = "";
  pty.stdout!.on("data", (c: Buffer) => (output += c.toString()));
  const device = await waitFor("the pty", () => {
    const first = output.split("\n")[0];
    return first?.startsWith("/dev/") && output.includes("\n") ? first : undefined;
  });
  return { device, received: () => output.split("\n").slice(1).join(""), process: pty };
}

export type ProgramWithPrinter = {
  app: RunningApp;
  printer: Awaited<ReturnType<typeof printerListener>>;
  stop: () => Promise<void>;
};

/**
 * The program under its own display, with a print server of its own whose raw queue `queue`
 * forwards to a loopback printer stand-in (also reachable directly over TCP).
 */
export async function startWithPrinter(binary: string, queue: string): Promise<ProgramWithPrinter> {
  const printer = await printerListener();
  const cupsd = await startPrivateCupsd();
  cupsd.addRawQueue(queue, printer.port);
  const display = await startDisplay();
  const app = await startQuenzo(binary, display.display, { env: { CUPS_SERVER: cupsd.socket } });
  await waitFor("the bridge", () => app.cdp.evaluate<boolean>("!!window.__QUENZO__"));
  return {
    app,
    printer,
    stop: async () => {
      await app.stop();
      display.stop();
      await cupsd.stop();
      printer.server.close();
    },
  };
}
