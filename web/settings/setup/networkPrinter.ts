// The setup wizard's network receipt printer: its address and port as typed, checked, and a
// short ESC/POS test ticket sent straight to it.
import { Doc } from "../../printing/escposDoc";
import { sendEscPos } from "../../printing/escposTransport";
import { messageOf } from "../../shell/errorMessage";

export const DEFAULT_PRINTER_PORT = 9100;

/** The port typed, or null when it is not a whole number from 1 to 65535 ("" is 9100). */
export function printerPort(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return DEFAULT_PRINTER_PORT;
  if (!/^\d+$/.test(trimmed)) return null;
  const port = Number(trimmed);
  return port >= 1 && port <= 65535 ? port : null;
}

/** The few lines that prove the printer takes our bytes, then a cut. */
export function networkTestTicket(host: string, port: number, businessName: string): Uint8Array {
  const doc = new Doc({ codepage: "cp858" });
  doc.init().align(1).bold(true).size(true);
  doc.ln("TEST PRINT");
  doc.size(false).bold(false);
  if (businessName.trim()) doc.ln(businessName.trim());
  doc.ln(`${host}:${port}`);
  doc.ln(new Date().toLocaleString());
  doc.align(0).feed(3).cut();
  return doc.build();
}

/** Sends the test ticket once; answers the failure's text, or null when the printer took it. */
export async function testNetworkPrinter(
  host: string,
  port: number,
  businessName: string,
): Promise<string | null> {
  try {
    await sendEscPos(
      networkTestTicket(host, port, businessName),
      { kind: "tcp", host, port, widthPx: 576, copies: 1 },
      { retries: 0, settings: { escposTimeoutMs: 3000 } },
    );
    return null;
  } catch (error) {
    return typeof error === "string" && error ? error : messageOf(error, "Unknown error");
  }
}
