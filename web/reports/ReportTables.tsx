import { format } from "date-fns";
import { Printer } from "lucide-react";
import type { ReactNode } from "react";
import { Num, OrderNumber } from "../format/bidi";
import type { Translate } from "../i18n/translation";
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  LabelledTable,
  TableCell,
  TableEmpty,
  TableRow,
} from "../ui";
import { statusBadge } from "../orders/orderDesk";
import type { ServerFigures } from "./reportsApi";

function ReportTable({
  title,
  badge,
  heads,
  rows,
  empty,
  action,
  testId,
}: {
  title: string;
  badge: string;
  heads: string[];
  rows: ReactNode[][];
  empty: string;
  action?: ReactNode;
  testId: string;
}) {
  return (
    <Card data-testid={testId}>
      <CardHeader className="flex-row items-center justify-between gap-2">
        <CardTitle className="flex items-center gap-2">
          {title} <Badge variant="secondary">{badge}</Badge>
        </CardTitle>
        {action}
      </CardHeader>
      <CardContent className="max-h-96 overflow-auto">
        <LabelledTable labels={heads}>
          {rows.length === 0 ? (
            <TableEmpty colSpan={heads.length}>{empty}</TableEmpty>
          ) : (
            rows.map((cells, i) => (
              <TableRow key={i}>
                {cells.map((c, j) => (
                  <TableCell key={j}>{c}</TableCell>
                ))}
              </TableRow>
            ))
          )}
        </LabelledTable>
      </CardContent>
    </Card>
  );
}

function time(stamp: string): string {
  const d = new Date(stamp.replace(" ", "T"));
  return Number.isNaN(d.getTime()) ? "--:--" : format(d, "HH:mm");
}

export function ReportTables({
  f,
  fmt,
  t,
  onPrintProducts,
  onPrintWaiters,
  canPrint,
}: {
  f: ServerFigures | null;
  fmt: (n: number) => string;
  t: Translate;
  onPrintProducts: () => void;
  onPrintWaiters: () => void;
  canPrint: boolean;
}) {
  const money = (n: number) => <Num>{fmt(n)}</Num>;
  // The order's state in the user's words, as the order desk names it.
  const statusText = (status: string) => {
    const look = statusBadge({ status, paymentStatus: "paid", paymentMethod: "" });
    return t(look.key, look.fallback);
  };
  const print = (onClick: () => void, testId: string) =>
    canPrint ? (
      <Button size="sm" variant="outline" onClick={onClick} disabled={!f} data-testid={testId}>
        <Printer /> {t("reports.print", "Print")}
      </Button>
    ) : null;
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <ReportTable
        testId="categories-sold"
        title={t("reports.categories_sold", "Categories Sold")}
        badge={t("reports.by_revenue", "By Revenue")}
        heads={[
          t("reports.rank", "Rank"),
          t("reports.category_name", "Category Name"),
          t("reports.total", "Total"),
        ]}
        rows={(f?.topCategories ?? []).map((c, i) => [`#${i + 1}`, c.name, money(c.value)])}
        empty={t("reports.no_categories_msg", "No categories sold")}
      />
      <ReportTable
        testId="products-sold"
        title={t("reports.all_products_sold", "All Products Sold")}
        badge={t("reports.by_qty", "By Qty")}
        heads={[
          t("reports.rank", "Rank"),
          t("reports.item_name", "Item Name"),
          t("reports.sold", "Sold"),
          t("reports.total", "Total"),
        ]}
        rows={(f?.allItems ?? []).map((p, i) => [
          `#${i + 1}`,
          p.name,
          <Num key="q">{p.qty}</Num>,
          money(p.amount),
        ])}
        empty={t("reports.no_sales_msg", "No sales data available")}
        action={print(onPrintProducts, "print-products")}
      />
      <ReportTable
        testId="recent-sales"
        title={t("reports.recent_sales", "Recent Sales")}
        badge={t("reports.latest", "Latest")}
        heads={[
          t("reports.time", "Time"),
          t("reports.order_number", "Order #"),
          t("reports.total", "Total"),
          t("reports.status", "Status"),
        ]}
        rows={(f?.recentOrders ?? []).map((o) => [
          time(o.timestamp),
          <OrderNumber key="number" value={o.orderNumber} />,
          money(o.total),
          statusText(o.status),
        ])}
        empty={t("reports.no_transactions_msg", "No transactions found")}
      />
      <ReportTable
        testId="waiters-performance"
        title={t("reports.waiters_performance", "Waiters Performance")}
        badge={t("reports.by_sales", "By Sales")}
        heads={[
          t("reports.waiter_name", "Waiter Name"),
          t("reports.orders", "Orders"),
          t("reports.tips", "Tips"),
          t("reports.sales_ttc", "Sales (TTC)"),
        ]}
        rows={(f?.waitersPerformance ?? []).map((w) => [
          w.system ? t("reports.system", "System") : w.name,
          <Num key="o">{w.orders}</Num>,
          money(w.tips),
          money(w.sales),
        ])}
        empty={t("reports.no_waiter_data", "No waiter data")}
        action={print(onPrintWaiters, "print-waiters")}
      />
    </div>
  );
}
