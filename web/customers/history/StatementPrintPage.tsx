import { ArrowLeft, Printer } from "lucide-react";
import { useEffect, useState } from "react";
import { useNavigate, useSearchParams } from "react-router";
import { messageOf } from "../../shell/errorMessage";
import { useTranslation } from "../../i18n/translation";
import { toast } from "../../shell/providers/toast";
import { Button, EmptyState, Spinner } from "../../ui";
import { handleSmartStatementPrint } from "../../printing/statementPrint";
import { generateThermalStatementPDFBlob } from "../statements/statementPdfs";
import { useFinancialHistory } from "./useFinancialHistory";
import { reloadStores } from "../../shell/sync/storeLoads";

const VIEWER = "#zoom=page-width&toolbar=0&navpanes=0&scrollbar=0";

/** The /customers/view/financial-history/print screen: the roll statement previewed. */
export default function StatementPrintPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const { customer, transactions, stats, isLoading } = useFinancialHistory(params.get("id") ?? "");
  const [url, setUrl] = useState<string | null>(null);

  useEffect(() => {
    reloadStores("customers", "orders", "payments");
  }, []);

  useEffect(() => {
    if (isLoading || !customer || transactions.length === 0) return;
    let made: string | null = null;
    let live = true;
    void generateThermalStatementPDFBlob(customer, transactions, stats).then((blob) => {
      if (!live) return;
      made = URL.createObjectURL(blob);
      setUrl(made);
    });
    return () => {
      live = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, [isLoading, customer, transactions, stats]);

  if (!customer && !isLoading)
    return (
      <div className="flex min-h-screen items-center justify-center">
        <EmptyState
          title="Customer Not Found"
          action={<Button onClick={() => navigate(-1)}>Go Back</Button>}
        />
      </div>
    );
  return (
    <div
      className="flex min-h-screen flex-col items-center gap-4 bg-muted pb-8"
      data-testid="statement-preview"
    >
      <div className="sticky top-0 flex w-full items-center gap-3 bg-card px-gutter py-3 shadow print:hidden">
        <Button variant="ghost" onClick={() => navigate(-1)}>
          <ArrowLeft className="size-4 rtl:rotate-180" aria-hidden="true" />{" "}
          {t("common.back", "Back")}
        </Button>
        <h1 className="flex-1 font-semibold">Print Preview: Financial Statement</h1>
        <Button
          disabled={!customer}
          onClick={() =>
            customer &&
            void handleSmartStatementPrint(customer, transactions, stats).catch((error) =>
              toast({
                title: t("common.error", "Error"),
                description: messageOf(error, t("common.error_occurred", "An error occurred")),
                variant: "destructive",
              }),
            )
          }
        >
          <Printer className="size-4" aria-hidden="true" /> {t("common.print", "Print")}
        </Button>
      </div>
      {url ? (
        <>
          <p className="text-xs font-semibold tracking-wide text-muted-foreground">
            80mm THERMAL PREVIEW
          </p>
          <iframe
            title="Statement"
            src={url + VIEWER}
            style={{ width: 302, height: "80vh" }}
            className="bg-white shadow"
          />
        </>
      ) : (
        <div className="flex items-center gap-2 pt-16">
          <Spinner /> Loading statement...
        </div>
      )}
    </div>
  );
}
