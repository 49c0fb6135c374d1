import { FileDown } from "lucide-react";
import { useEffect, useState } from "react";
import type { Order } from "../pos/orders/orderTypes";
import { downloadBlob, generateDocumentPDFBlob } from "../printing/pdfDocuments";
import type { PrintableOrder } from "../printing/printedOrder";
import { buildTicketSettings } from "../printing/ticketSettings";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useTranslation } from "../shell/i18n";
import { isAndroid } from "../shell/textScript";
import { Button } from "../ui";

const VIEWER = "#zoom=page-width&toolbar=0&navpanes=0&scrollbar=0";

/** The receipt's height grows with its lines, their add-ons and variants. */
export function previewHeight(order: Pick<Order, "items">): number {
  const lines = order.items as { selectedAddons?: unknown[]; selectedVariant?: unknown }[];
  const body = lines.reduce(
    (sum, l) =>
      sum +
      25 +
      12 * (Array.isArray(l.selectedAddons) ? l.selectedAddons.length : 0) +
      (l.selectedVariant ? 12 : 0),
    0,
  );
  return Math.min(600, 350 + body);
}

/** The order's receipt as a PDF, made again when the order or the receipt settings change. */
export function InvoicePreview({ order }: { order: Order }) {
  const { t } = useTranslation();
  const info = useSettingsStore((s) => s.restaurantInfo);
  const currencySymbol = useSettingsStore((s) => s.currencySymbol);
  const invoiceSettings = useSettingsStore((s) => s.invoiceSettings);
  const [pdf, setPdf] = useState<{ blob: Blob; url: string } | null>(null);

  useEffect(() => {
    let live = true;
    let url = "";
    generateDocumentPDFBlob(
      order as unknown as PrintableOrder,
      "receipt",
      buildTicketSettings(useSettingsStore.getState()),
    )
      .then((blob) => {
        if (!live) return;
        url = URL.createObjectURL(blob);
        setPdf({ blob, url });
      })
      .catch((error) => {
        console.warn("[OrdersView] invoice preview failed:", error);
        if (live) setPdf(null);
      });
    return () => {
      live = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [order, info, currencySymbol, invoiceSettings]);

  if (!pdf) return null;
  return (
    <div className="flex flex-col gap-2" data-testid="invoice-preview">
      <span className="text-sm font-medium">
        {t("orders.view.invoice_preview", "Live Invoice Preview")}
      </span>
      {isAndroid ? (
        <>
          <p className="text-sm text-muted-foreground">
            {t("orders.view.pdf_android_hint", "PDF Preview is limited on Android devices.")}
          </p>
          <Button
            variant="outline"
            onClick={() => downloadBlob(pdf.blob, `order_${order.orderNumber || order.id}.pdf`)}
          >
            <FileDown className="size-4" aria-hidden="true" />
            {t("orders.view.view_invoice_pdf", "View Invoice PDF")}
          </Button>
        </>
      ) : (
        <iframe
          title={t("orders.view.invoice_preview", "Live Invoice Preview")}
          src={pdf.url + VIEWER}
          className="w-full max-w-[250px] rounded-md border"
          style={{ height: previewHeight(order) }}
        />
      )}
    </div>
  );
}
