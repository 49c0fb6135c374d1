// A finished PDF to paper: inside the desktop host through the printer plug-in (a temporary
// file it prints and deletes; should its printer refuse it, the host asks which printer should
// take the file). In a plain browser the PDF opens in its own tab, where it can be printed. No
// page ever prints a frame: the host would print the till's page instead of the document.
import { fs, invokePlugin, isDesktopHost, path } from "../shell/bridge";
import { messageOf } from "../shell/errorMessage";
import { toast } from "../shell/providers/toast";
import { useSettingsStore } from "../settings/useSettingsStore";
import type { PrintResult } from "./printResult";

export const DEFAULT_PRINTER_LABEL = "Default Printer";

export interface PrintPdfOptions {
  id: string;
  path: string;
  printer: string;
  print_settings: string;
  remove_after_print: boolean;
  [extra: string]: unknown;
}

export function getPrinters(): Promise<unknown> {
  return invokePlugin("printer", "get_printers");
}

export function printPdf(options: PrintPdfOptions): Promise<unknown> {
  console.log("[Printer] print_pdf", options);
  const { id, path: file, printer, print_settings, remove_after_print } = options;
  return invokePlugin("printer", "print_pdf", {
    id,
    path: file,
    printer,
    print_settings,
    remove_after_print,
  });
}

let sequence = 0;

function randomPart(): string {
  const bytes = new Uint8Array(4);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

// Milliseconds alone repeat when two tickets print in one tick (a receipt and kitchen copies);
// a counter and a random part keep files and jobs apart, across pages too.
export function uniquePrintStamp(now = Date.now()): string {
  sequence = (sequence + 1) % 1_000_000;
  return `${now}_${sequence}${randomPart()}`;
}

const URL_KEEP_MS = 60_000;

function openInBrowser(blob: Blob): void {
  const url = URL.createObjectURL(blob);
  const opened = window.open(url, "_blank");
  if (!opened) {
    // A blocked tab: the file is offered as a download instead.
    const link = document.createElement("a");
    link.href = url;
    link.download = `print_${uniquePrintStamp()}.pdf`;
    link.click();
  }
  setTimeout(() => URL.revokeObjectURL(url), URL_KEEP_MS);
}

/** The printer that took the job: the one asked for, or the one chosen when it refused. */
async function printNatively(blob: Blob, queue: string): Promise<string> {
  const stamp = uniquePrintStamp();
  const folder = await path.resolveDirectory("Temp");
  const file = await path.join(folder, `print_${stamp}.pdf`);
  await fs.writeFile(file, new Uint8Array(await blob.arrayBuffer()));
  const printed = await invokePlugin("printer", "print_pdf_or_choose", {
    id: `job_${stamp}`,
    path: file,
    printer: queue,
    print_settings: "",
    remove_after_print: true,
  });
  return typeof printed === "string" ? printed : queue;
}

// The host rejects with its plain text; other failures carry a message.
const failureText = (error: unknown): string =>
  typeof error === "string" && error ? error : messageOf(error, "Unknown error");

export async function printBlob(
  blob: Blob,
  printerName?: string | null,
  silent = false,
): Promise<PrintResult> {
  const chosen = printerName || useSettingsStore.getState().printerName || "";
  // The label is for people; the plug-in takes "" as the system's default printer.
  const label = chosen || DEFAULT_PRINTER_LABEL;
  if (!silent) toast({ title: "Printing Document", description: `Sending to ${label}...` });

  if (isDesktopHost) {
    try {
      const printer = (await printNatively(blob, chosen)) || label;
      if (!silent)
        toast({ title: "Print Complete ", description: `Successfully sent to ${printer}.` });
      return { ok: true, path: "native-pdf" };
    } catch (error) {
      console.error("[Printer] Native PDF print failed:", error);
      if (!silent) {
        toast({
          title: "Print Error",
          description: `Native print failed: ${failureText(error)}`,
          variant: "destructive",
        });
      }
      return { ok: false, path: "native-pdf", reason: "transport-failed" };
    }
  }

  openInBrowser(blob);
  return { ok: false, path: "iframe", reason: "unconfirmed" };
}
