// A network receipt printer on loopback, and the host's send_escpos_tcp standing in for the
// pages: one connection per call, the bytes written as they came.
import { connect, createServer, type AddressInfo } from "node:net";
import type { BrowserContext, Page } from "playwright-core";
import { expect } from "vitest";
import { bridgeBytes } from "../../printing/testing/bridgeBytes";

export interface LoopbackPrinter {
  port: number;
  /** Every job received so far, oldest first. */
  jobs: Buffer[];
  /** The next job, once it has come. */
  nextJob(): Promise<Buffer>;
  close(): void;
}

export async function startLoopbackPrinter(): Promise<LoopbackPrinter> {
  const jobs: Buffer[] = [];
  const printer = createServer((socket) => {
    const chunks: Buffer[] = [];
    socket.on("data", (chunk: Buffer) => chunks.push(chunk));
    socket.on("end", () => jobs.push(Buffer.concat(chunks)));
  });
  await new Promise<void>((resolve) => printer.listen(0, "127.0.0.1", resolve));
  return {
    port: (printer.address() as AddressInfo).port,
    jobs,
    async nextJob() {
      await expect.poll(() => jobs.length, { timeout: 10_000 }).toBeGreaterThan(0);
      return jobs.shift()!;
    },
    close: () => printer.close(),
  };
}

export function sendEscposTcp(args: { host: string; port: number; data: string | number[] }) {
  return new Promise<null>((resolve, reject) => {
    const socket = connect(args.port, args.host, () =>
      socket.end(bridgeBytes(args.data), () => resolve(null)),
    );
    socket.on("error", (error) => reject(error.message));
  });
}

// Runs after the host stand-in's script: the printer command goes out to the test's socket.
function forwardPrinterCommand() {
  const w = window as unknown as {
    __QUENZO__: { invoke: (c: string, a?: unknown) => unknown };
    __sendEscposTcp: (a: unknown) => Promise<null>;
  };
  const answer = w.__QUENZO__.invoke;
  w.__QUENZO__.invoke = (command, args) =>
    command === "send_escpos_tcp" ? w.__sendEscposTcp(args) : answer(command, args);
}

/**
 * Every page of `context` sends its send_escpos_tcp over loopback, the rest to the stand-in;
 * each job waits for `ready` first, for a printer that takes its time.
 */
export async function forwardTcpPrinting(
  context: BrowserContext,
  ready: () => Promise<unknown> = async () => {},
): Promise<void> {
  await context.exposeBinding("__sendEscposTcp", async (_source, args) => {
    await ready();
    return sendEscposTcp(args);
  });
  await context.addInitScript(forwardPrinterCommand);
}

/**
 * Points the receipt printing of `page` (opened with the test hooks on, which put the settings
 * store on the window) at `printerPort` on loopback, with these settings beside it; the host
 * it is given sends the TCP jobs and answers nothing else.
 */
export async function printToLoopback(
  page: Page,
  printerPort: number,
  settings: Record<string, unknown> = {},
): Promise<void> {
  await page.exposeFunction("sendTcp", sendEscposTcp);
  await page.waitForFunction(() => "__quenzoPrinting" in window);
  await page.evaluate(
    ({ printerPort, settings }) => {
      const w = window as unknown as Record<string, any>;
      w.__quenzoPrinting.useSettingsStore.setState({
        networkPrinterHost: "127.0.0.1",
        networkPrinterPort: printerPort,
        ...settings,
      });
      w.__QUENZO__ = {
        invoke: (command: string, args: unknown) =>
          command === "send_escpos_tcp"
            ? w.sendTcp(args)
            : Promise.reject(`unknown command ${command}`),
        listen: async () => async () => {},
        unlisten: async () => {},
      };
    },
    { printerPort, settings },
  );
}
