import { useEffect, useRef, useState } from "react";
import { useNavigate, useSearchParams } from "react-router";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { usePermission } from "../shell/access/usePermission";
import { useTranslation } from "../i18n/translation";
import { Button, Card, EmptyState, Spinner } from "../ui";
import type { PrintableOrder } from "./printedOrder";
import { PREVIEW_VIEW, PREVIEW_WIDTH_PX, previewHeight } from "./printPreview";

/** Time to let the print dialog or the host take the job before the till comes back. */
const RETURN_AFTER_PRINT_MS = 1_500;

/** The page prints an order's receipt again: the reprint rule's right, whatever was printed. */
export const PRINT_VIEW_RIGHT = "sales.receipt.reprint";

/**
 * `/print/view?orderId=`: prints one order's receipt as a PDF from the orders in memory, shows
 * it in a small frame, and returns to the till.
 */
export default function PrintViewPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { check, isMounted } = usePermission();
  const allowed = check(PRINT_VIEW_RIGHT);
  const [params] = useSearchParams();
  const orderId = params.get("orderId") ?? "";
  const found = useOrdersStore((s) =>
    orderId ? s.orders.find((o) => o.id === orderId) : undefined,
  );
  const order = allowed ? found : undefined;
  const restaurantInfo = useSettingsStore((s) => s.restaurantInfo);
  const currencySymbol = useSettingsStore((s) => s.currencySymbol);
  const currencyPosition = useSettingsStore((s) => s.currencyPosition);
  const currencySpace = useSettingsStore((s) => s.currencySpace);
  const invoiceSettings = useSettingsStore((s) => s.invoiceSettings);
  const [preview, setPreview] = useState<{ url: string; blob: Blob } | null>(null);
  // One print per visit: later changes of the order or the settings refresh the preview only.
  const printed = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    if (!order) return;
    let current = true;
    let made: string | null = null;
    void (async () => {
      try {
        const { generateDocumentPDFBlob } = await import("./pdfDocuments");
        const blob = await generateDocumentPDFBlob(order as unknown as PrintableOrder, "receipt", {
          name: restaurantInfo?.name ?? "",
          address: restaurantInfo?.address ?? "",
          phone: restaurantInfo?.phone ?? "",
          email: restaurantInfo?.email ?? "",
          logoUrl: typeof restaurantInfo?.logoUrl === "string" ? restaurantInfo.logoUrl : "",
          currencySymbol,
          currencyPosition,
          currencySpace,
          invoiceSettings,
        });
        if (!current) return;
        made = URL.createObjectURL(blob);
        setPreview({ url: made, blob });
      } catch (error) {
        // Nothing is printed; the page stays on its heading and the user returns by the button.
        console.error("[PrintView] Failed to generate the receipt:", error);
      }
    })();
    return () => {
      current = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, [order, restaurantInfo, currencySymbol, currencyPosition, currencySpace, invoiceSettings]);

  useEffect(() => {
    if (!preview || printed.current) return;
    printed.current = true;
    void (async () => {
      try {
        const { printBlob } = await import("./printBlob");
        // The document itself, not its address: a refreshed preview may revoke the address.
        await printBlob(preview.blob);
        timer.current = setTimeout(() => navigate("/pos"), RETURN_AFTER_PRINT_MS);
      } catch (error) {
        console.error("Print Error:", error);
        navigate("/pos");
      }
    })();
  }, [preview]);

  useEffect(() => () => clearTimeout(timer.current), []);

  if (isMounted && !allowed) {
    return (
      <div className="flex min-h-screen items-center justify-center" data-testid="print-view">
        <EmptyState
          title={t(
            "print.reprint.no_permission",
            "You do not have permission to reprint receipts.",
          )}
          action={
            <Button onClick={() => navigate("/pos")}>
              {t("print.return_to_pos", "Return to POS")}
            </Button>
          }
        />
      </div>
    );
  }

  if (!order) {
    return (
      <div className="flex min-h-screen items-center justify-center" data-testid="print-view">
        <EmptyState
          title={t("print.order_not_found", "Order not found or loading...")}
          action={
            <Button onClick={() => navigate("/pos")}>
              {t("print.return_to_pos", "Return to POS")}
            </Button>
          }
        />
      </div>
    );
  }

  return (
    <div
      className="flex min-h-screen flex-col items-center justify-center gap-4 p-gutter text-center"
      data-testid="print-view"
    >
      <Spinner size="lg" />
      <h1 className="text-xl font-semibold">
        {t("print.generating_layout", "Generating Print Layout...")}
      </h1>
      <p className="max-w-md text-sm text-muted-foreground">
        {t(
          "print.print_wait_msg",
          "Please wait while we spawn the thermal queue. Your browser print dialog will open automatically.",
        )}
      </p>
      {preview ? (
        <>
          <Card className="overflow-hidden">
            <iframe
              id="print-iframe"
              title={t("print.generating_layout", "Generating Print Layout...")}
              src={preview.url + PREVIEW_VIEW}
              width={PREVIEW_WIDTH_PX}
              height={previewHeight(order.items)}
              className="block border-0 bg-white"
            />
          </Card>
          <Button variant="outline" onClick={() => navigate("/pos")}>
            {t("print.cancel_return", "Cancel & Return")}
          </Button>
        </>
      ) : null}
    </div>
  );
}
