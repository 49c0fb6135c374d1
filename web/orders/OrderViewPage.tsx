import { FileSearch } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { useLocation, useNavigate } from "react-router";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { ordersApi } from "../pos/ordersApi";
import type { Order } from "../pos/orderTypes";
import { usePaymentStore } from "../pos/usePaymentStore";
import { usePermission } from "../shell/access/usePermission";
import { useCurrency } from "../shell/format";
import { useTranslation } from "../shell/i18n";
import {
  Card,
  CardContent,
  EmptyState,
  PageHeader,
  Spinner,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
} from "../ui";
import { AuditHistory } from "./AuditHistory";
import { GuestBadge } from "./GuestBadge";
import { OrderPayment } from "./OrderPayment";
import { SaveGuestAsCustomerButton } from "./SaveGuestAsCustomerButton";
import { statusBadge } from "./orderDesk";
import { isGuestOrder } from "../pos/guestContact";

/** The /orders/view screen: one order, its payment and its trail. */
export default function OrderViewPage() {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { check, isMounted } = usePermission();
  const navigate = useNavigate();
  const id = new URLSearchParams(useLocation().search).get("id") ?? "";
  const [order, setOrder] = useState<Order | null>(null);
  const [failed, setFailed] = useState(false);
  const [tab, setTab] = useState("details");

  const reload = useCallback(async () => {
    const fresh = await ordersApi.getById(id);
    setOrder(fresh);
  }, [id]);

  useEffect(() => {
    setFailed(false);
    reload().catch(() => setFailed(true));
    const registers = useCashRegisterStore.getState();
    if (registers.registers.length === 0) registers.syncRegisters().catch(() => {});
    usePaymentStore
      .getState()
      .syncPayments()
      .catch(() => {});
  }, [reload]);

  if (!isMounted) return null;
  if (failed || !id)
    return (
      <div className="flex min-h-screen items-center justify-center">
        <EmptyState icon={<FileSearch />} title={t("orders.list.no_orders", "No Orders Found")} />
      </div>
    );
  if (!order)
    return (
      <div className="flex min-h-screen items-center justify-center">
        <Spinner size="lg" />
      </div>
    );

  const owed = order.total + (order.tip ?? 0);
  const badge = statusBadge({ ...order, paymentMethod: order.paymentMethod ?? undefined });
  const rows: [string, string, number][] = [
    ["subtotal", "Subtotal", order.subtotal],
    ["discount", "Discount", -order.discount],
    ["tax", "Tax", order.tax],
    ["total", "Total", order.total],
    ["tip", "Tip", order.tip ?? 0],
    ["due", "Amount due", owed],
    ["paid", "Paid", order.amountPaid ?? 0],
    ["balance", "Balance", Math.max(0, owed - (order.amountPaid ?? 0))],
  ];

  return (
    <div className="flex min-h-screen flex-col bg-background pb-12" data-testid="order-view">
      <PageHeader
        title={`${t("orders.table.id", "Order ID")} #${order.orderNumber}`}
        subtitle={t(badge.key, badge.fallback)}
        onBack={() => navigate("/orders")}
      />
      <Tabs value={tab} onValueChange={setTab} className="px-gutter pt-4">
        <TabsList>
          <TabsTrigger value="details">{t("orders.view.details", "Details")}</TabsTrigger>
          {check("reports.order_audit.view") && (
            <TabsTrigger value="audit">{t("orders.audit.title", "Audit History")}</TabsTrigger>
          )}
        </TabsList>
        <TabsContent value="details">
          <div className="grid gap-4 md:grid-cols-[1fr_20rem]">
            <Card>
              <CardContent className="flex flex-col gap-2 pt-6">
                <div className="flex flex-wrap items-center gap-2 font-medium">
                  {order.customerName || t("orders.table.walk_in", "Walk-in Customer")}
                  {isGuestOrder({ ...order }) && <GuestBadge />}
                  <SaveGuestAsCustomerButton order={{ ...order }} onLinked={() => void reload()} />
                </div>
                {order.items.map((line, i) => (
                  <div key={i} className="flex justify-between text-sm" data-testid="order-line">
                    <span>
                      {line.quantity ?? 1} × {line.name ?? line.productName ?? ""}
                    </span>
                    <span>
                      {fmt(line.totalPrice ?? (line.basePrice ?? 0) * (line.quantity ?? 1))}
                    </span>
                  </div>
                ))}
              </CardContent>
            </Card>
            <Card>
              <CardContent className="flex flex-col gap-2 pt-6" data-testid="order-summary">
                {rows.map(([key, english, value]) => (
                  <div key={key} className="flex justify-between text-sm">
                    <span className="text-muted-foreground">
                      {t(`orders.view.${key}`, english)}
                    </span>
                    <span data-testid={`summary-${key}`}>{fmt(value)}</span>
                  </div>
                ))}
                <OrderPayment order={order} reload={reload} />
              </CardContent>
            </Card>
          </div>
        </TabsContent>
        {tab === "audit" && (
          <TabsContent value="audit">
            <AuditHistory orderId={order.id} orderNumber={order.orderNumber} />
          </TabsContent>
        )}
      </Tabs>
    </div>
  );
}
