import { FileDown } from "lucide-react";
import type { Order } from "../pos/orders/orderTypes";
import type { PrintableOrder } from "../printing/printedOrder";
import { ReceiptView } from "../printing/ReceiptView";
import { buildTicketSettings } from "../printing/ticketSettings";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useTranslation } from "../i18n/translation";
import { isAndroid } from "../shell/textScript";
import { Button } from "../ui";

/** The order's receipt as the printer gets it, drawn in the window (no PDF viewer needed). */
export function InvoicePreview({ order }: { order: Order }) {
  const { t } = useTranslation();
  const printable = order as unknown as PrintableOrder;

  // Android's web view shows no PDF: the receipt can still be taken away as one.
  const download = async () => {
    const { downloadBlob, generateDocumentPDFBlob } = await import("../printing/pdfDocuments");
    const blob = await generateDocumentPDFBlob(
      printable,
      "receipt",
      buildTicketSettings(useSettingsStore.getState()),
    );
    downloadBlob(blob, `order_${order.orderNumber || order.id}.pdf`);
  };

  return (
    <div className="flex flex-col gap-2" data-testid="invoice-preview">
      <span className="text-sm font-medium">
        {t("orders.view.invoice_preview", "Live Invoice Preview")}
      </span>
      <ReceiptView order={printable} />
      {isAndroid ? (
        <Button
          variant="outline"
          onClick={() =>
            download().catch((error) => console.warn("[OrdersView] invoice PDF failed:", error))
          }
        >
          <FileDown className="size-4" aria-hidden="true" />
          {t("orders.view.view_invoice_pdf", "View Invoice PDF")}
        </Button>
      ) : null}
    </div>
  );
}
