import type { ReceiptPrint } from "../pos/payment/receiptPrintsApi";
import { clientId } from "../shell/clientId";
import { useCurrency, useFormatters } from "../format";
import { useTranslation } from "../i18n/translation";
import { LabelledTable, Skeleton, TableCell, TableRow, TitledCard, Tooltip, cn } from "../ui";
import { printHistoryRow } from "./printHistory";

const WHEN: Intl.DateTimeFormatOptions = {
  month: "short",
  day: "numeric",
  hour: "2-digit",
  minute: "2-digit",
};

/** The order's newest receipt prints; null rows while they load. */
export function PrintHistoryCard({ prints }: { prints: ReceiptPrint[] | null }) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { formatDate } = useFormatters();
  const columns: [string, string][] = [
    ["col_when", "When"],
    ["col_who", "Who"],
    ["col_terminal", "Terminal"],
    ["col_copy", "Copy #"],
    ["col_items", "Items"],
    ["col_total", "Total"],
    ["col_result", "Result"],
  ];
  return (
    <TitledCard
      data-testid="print-history"
      title={t("print.history.title", "Print History")}
      contentClassName="overflow-x-auto"
    >
      {prints && prints.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          {t("print.history.empty", "No prints recorded for this order yet.")}
        </p>
      ) : (
        <LabelledTable labels={columns.map(([key, english]) => t(`print.history.${key}`, english))}>
          {prints === null
            ? [0, 1, 2].map((i) => (
                <TableRow key={i}>
                  <TableCell colSpan={columns.length}>
                    <Skeleton className="h-4 w-full" />
                  </TableCell>
                </TableRow>
              ))
            : prints.map((p) => {
                const row = printHistoryRow(p, clientId, t);
                return (
                  <TableRow key={p.id} data-testid="print-row">
                    <TableCell>{p.created ? formatDate(p.created, WHEN) : "—"}</TableCell>
                    <TableCell>{row.who}</TableCell>
                    <TableCell>
                      {row.terminalTitle ? (
                        <Tooltip content={row.terminalTitle}>
                          <span>{row.terminal}</span>
                        </Tooltip>
                      ) : (
                        row.terminal
                      )}
                    </TableCell>
                    <TableCell className="tabular-nums">{row.copy}</TableCell>
                    <TableCell className="tabular-nums">{row.items}</TableCell>
                    <TableCell className="tabular-nums">
                      {row.showTotal ? fmt(p.total) : "—"}
                    </TableCell>
                    <TableCell className={cn(row.ok ? "text-success" : "text-destructive")}>
                      {row.result}
                    </TableCell>
                  </TableRow>
                );
              })}
        </LabelledTable>
      )}
    </TitledCard>
  );
}
