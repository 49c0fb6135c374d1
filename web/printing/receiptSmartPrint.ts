// Receipt printing with its print counter prints through the pipeline; the pipeline's chunk
// loads with the first receipt.
import { setSmartPrint, type SmartPrintJob } from "../pos/payment/printReceiptCounted";
import type { PrintableOrder } from "./printedOrder";

async function printReceipt(job: SmartPrintJob) {
  const { handleSmartPrint } = await import("./smartPrint");
  const options = job.duplicateOrdinal ? { duplicateOrdinal: job.duplicateOrdinal } : {};
  return handleSmartPrint(
    job.order as unknown as PrintableOrder,
    "receipt",
    job.cashierName,
    undefined,
    undefined,
    undefined,
    undefined,
    false,
    options,
  );
}

/** Installs the pipeline behind receipt printing; the answer takes it out again. */
export function installReceiptSmartPrint(): () => void {
  setSmartPrint(printReceipt);
  return () => setSmartPrint(null);
}
