// A finished PDF to paper: inside the desktop host through the printer plug-in (a temporary
// file it prints and deletes), else, or when that fails, through the browser's print dialog.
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

const FRAME_PRINT_DELAY_MS = 100;
const FRAME_REMOVE_DELAY_MS = 1000;

function printInBrowser(blob: Blob): void {
  const url = URL.createObjectURL(blob);
  const frame = document.createElement("iframe");
  frame.style.display = "none";
  frame.src = url;
  frame.onload = () => {
    setTimeout(() => {
      try {
        frame.contentWindow?.focus();
        frame.contentWindow?.print();
      } catch (error) {
        console.error("[Printer] Browser print failed:", error);
      }
      setTimeout(() => {
        frame.remove();
        URL.revokeObjectURL(url);
      }, FRAME_REMOVE_DELAY_MS);
    }, FRAME_PRINT_DELAY_MS);
  };
  document.body.appendChild(frame);
}

async function printNatively(blob: Blob, queue: string): Promise<void> {
  const stamp = uniquePrintStamp();
  const folder = await path.resolveDirectory("Temp");
  const file = await path.join(folder, `print_${stamp}.pdf`);
  await fs.writeFile(file, new Uint8Array(await blob.arrayBuffer()));
  await printPdf({
    id: `job_${stamp}`,
    path: file,
    printer: queue,
    print_settings: "",
    remove_after_print: true,
  });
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
      await printNatively(blob, chosen);
      if (!silent)
        toast({ title: "Print Complete ", description: `Successfully sent to ${label}.` });
      return { ok: true, path: "native-pdf" };
    } catch (error) {
      console.error("[Printer] Native PDF print failed:", error);
      if (!silent) {
        toast({
          title: "Print Error",
          description: `Native print failed: ${failureText(error)}. Falling back...`,
          variant: "destructive",
        });
      }
    }
  }

  printInBrowser(blob);
  return { ok: false, path: "iframe", reason: "unconfirmed" };
}
