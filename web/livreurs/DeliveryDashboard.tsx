import { LayoutGrid, List, Pencil, Plus, Trash2 } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { useCustomerStore } from "../customers/useCustomerStore";
import { isChangedElsewhere, toastChangedElsewhere } from "../orders/changedElsewhere";
import type { Order } from "../pos/orders/orderTypes";
import { PaymentModal } from "../pos/payment/PaymentModal";
import { printReceiptCounted } from "../pos/payment/printReceiptCounted";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { generateWhatsAppInvoiceUrl, openWhatsAppLink } from "../pos/payment/whatsappInvoice";
import { useSettingsStore } from "../settings/useSettingsStore";
import { usePermission } from "../shell/access/usePermission";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import {
  Button,
  Card,
  CardContent,
  DeleteConfirmDialog,
  EmptyState,
  PageHeader,
  SearchInput,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
} from "../ui";
import {
  assignDriver,
  cancelDelivery,
  collectPayment,
  sendOutForDelivery,
  type CollectOutcome,
} from "./deliveryActions";
import {
  amountDue,
  boardFigures,
  boardList,
  driversOnBoard,
  primaryAction,
  shownOrders,
  sourceChips,
  START_FILTERS,
  type BoardFilters,
} from "./deliveryBoard";
import { CancelDeliveryDialog, TransferDialog } from "./DeliveryDialogs";
import { DeliveryOrderDialog } from "./DeliveryOrderDialog";
import { DeliveryCard, DeliveryTableRow, type OrderActions } from "./DeliveryOrders";
import { DriverAvatar } from "./DriverAvatar";
import { DriverFormDialog } from "./DriverFormDialog";
import type { Livreur } from "./livreursApi";
import { useLivreurStore } from "./useLivreurStore";

function Chip({
  on,
  onClick,
  children,
}: {
  on: boolean;
  onClick(): void;
  children: React.ReactNode;
}) {
  return (
    <Button size="sm" variant={on ? "default" : "outline"} onClick={onClick} aria-pressed={on}>
      {children}
    </Button>
  );
}

/** The /livreurs screen: delivery orders until their money is collected, and the drivers. */
export default function DeliveryDashboard() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { check, isMounted } = usePermission();
  const { fmt, symbol } = useCurrency();
  const orders = useOrdersStore((s) => s.orders);
  const drivers = useLivreurStore((s) => s.livreurs);
  const driversBusy = useLivreurStore((s) => s.isLoading);
  const customers = useCustomerStore((s) => s.customers);
  const registers = useCashRegisterStore((s) => s.registers);
  const whatsappOn = useSettingsStore((s) => s.enableWhatsAppDriverInvoices);
  const [tab, setTab] = useState("dashboard");
  const [view, setView] = useState<"card" | "grid">("card");
  const [filters, setFilters] = useState<BoardFilters>(START_FILTERS);
  const [staffSearch, setStaffSearch] = useState("");
  const [printing, setPrinting] = useState<string | null>(null);
  const [viewing, setViewing] = useState<string | null>(null);
  const [paying, setPaying] = useState<Order | null>(null);
  const [transferring, setTransferring] = useState<Order | null>(null);
  const [cancelling, setCancelling] = useState<Order | null>(null);
  const [editingDriver, setEditingDriver] = useState<Livreur | "new" | null>(null);
  const [deletingDriver, setDeletingDriver] = useState<Livreur | null>(null);
  const sending = useRef(new Set<string>());

  useEffect(() => {
    void useLivreurStore.getState().fetchLivreurs();
    void useOrdersStore.getState().syncOrders();
    void useCashRegisterStore.getState().syncRegisters();
  }, []);

  const list = useMemo(() => boardList(orders), [orders]);
  const shown = useMemo(() => shownOrders(list, filters), [list, filters]);
  const figures = boardFigures(list, shown);
  const onBoard = driversOnBoard(list);
  const viewed = viewing ? (orders.find((o) => o.id === viewing) ?? null) : null;

  if (isMounted && !check("livreur_view"))
    return (
      <div className="flex min-h-screen items-center justify-center p-gutter">
        <EmptyState
          title={t("common.access_denied", "Access Denied")}
          action={<Button onClick={() => navigate("/")}>{t("dashboard.goBack", "Go Back")}</Button>}
        />
      </div>
    );

  const numberOf = (o: Order) => ({ number: o.orderNumber });
  const actions: OrderActions = {
    printing,
    whatsappOn,
    view: (o) => setViewing(o.id),
    transfer: (o) => setTransferring(o),
    cancel: (o) => setCancelling(o),
    whatsapp: (o) =>
      void openWhatsAppLink(generateWhatsAppInvoiceUrl(o as never, o.livreurPhone, symbol)),
    print: async (o) => {
      if (printing) return;
      setPrinting(o.id);
      try {
        await printReceiptCounted(o, t, toast);
      } finally {
        setPrinting(null);
      }
    },
    primary: async (o) => {
      const action = primaryAction(o);
      if (action === "assign") setTransferring(o);
      else if (action === "complete") setPaying(o);
      else if (action === "out_for_delivery") {
        if (sending.current.has(o.id)) return;
        sending.current.add(o.id);
        try {
          await sendOutForDelivery(o);
          toast({
            title: t("livreurs.messages.out_for_delivery", "Out for delivery"),
            description: t(
              "livreurs.messages.out_for_delivery_desc",
              "Order #{{number}} is on its way with the driver.",
              numberOf(o),
            ),
          });
        } catch (error) {
          console.error("[Livreurs] handleOutForDelivery error:", error);
          toastError(
            t("common.error", "Error"),
            (error as Error)?.message ||
              t(
                "livreurs.messages.error_out_for_delivery",
                "Failed to mark the order out for delivery.",
              ),
          );
        } finally {
          sending.current.delete(o.id);
        }
      }
    },
  };

  const collectFailure = (outcome: Exclude<CollectOutcome, { ok: true }>) => {
    const texts: Record<string, [string, string]> = {
      no_register: [
        t("livreurs.messages.no_register", "No Register Selected"),
        t("livreurs.messages.no_register_desc", "Please select a register."),
      ],
      no_amount: [
        t("livreurs.messages.no_amount", "No Payment Amount"),
        t("livreurs.messages.no_amount_desc", "Please enter a payment amount."),
      ],
      due_date_required: [
        t("livreurs.messages.due_date_required", "Due Date Required"),
        t("livreurs.messages.due_date_required_desc", "Please set a due date for the order."),
      ],
      stale_order: [
        t("livreurs.messages.stale_order", "Order Changed"),
        t(
          "livreurs.messages.stale_order_desc",
          "Another terminal collected this order meanwhile. Check it and try again.",
        ),
      ],
      not_collectable: [
        t("common.error", "Error"),
        t(
          "livreurs.messages.not_collectable",
          "This order is paid, cancelled or refunded and cannot be collected.",
        ),
      ],
    };
    const [title, description] = texts[outcome.code] ?? [
      t("common.error", "Error"),
      outcome.message || t("livreurs.messages.payment_failed", "Failed to process payment."),
    ];
    toastError(title, description);
  };

  const staff = drivers.filter((d) => d.name.toLowerCase().includes(staffSearch.toLowerCase()));
  const paidCustomer = paying
    ? (customers.find((c) => c.id === (paying.customer?.id || paying.customerId)) ?? null)
    : null;
  const figureCards: [string, string, string?][] = [
    [
      filters.driver
        ? t("livreurs.stats.selected_total", "Selected Driver(s) Total")
        : t("livreurs.stats.uncollected_total", "Total Uncollected"),
      fmt(figures.shownTotal),
      `${figures.shownCount} ${t("livreurs.stats.active_orders", "active orders")}`,
    ],
    [t("livreurs.stats.all_uncollected", "All Drivers Total"), fmt(figures.allTotal)],
    [t("livreurs.stats.assigned", "Assigned Orders"), String(figures.assigned)],
    [t("livreurs.stats.unassigned", "Unassigned"), String(figures.unassigned)],
  ];
  const setFilter = (change: Partial<BoardFilters>) => setFilters((f) => ({ ...f, ...change }));

  return (
    <div className="flex min-h-screen flex-col bg-muted/40 pb-8">
      <PageHeader
        title={t("livreurs.title", "Delivery Dashboard")}
        subtitle={t("livreurs.subtitle", "Track drivers and collect COD payments")}
        onBack={() => navigate("/")}
        actions={
          tab === "staff" && (
            <Button onClick={() => setEditingDriver("new")}>
              <Plus aria-hidden="true" />
              {t("livreurs.add_driver", "Add Driver")}
            </Button>
          )
        }
      />
      <Tabs value={tab} onValueChange={setTab} className="px-gutter">
        <TabsList>
          <TabsTrigger value="dashboard">
            {t("livreurs.tabs.active", "Active Deliveries")}
            {list.length > 0 && ` (${list.length})`}
          </TabsTrigger>
          <TabsTrigger value="staff">{t("livreurs.tabs.staff", "Delivery Staff")}</TabsTrigger>
        </TabsList>
        <TabsContent value="dashboard" className="flex flex-col gap-4">
          <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
            {figureCards.map(([label, value, sub]) => (
              <Card key={label}>
                <CardContent className="pt-4">
                  <div className="text-xs text-muted-foreground">{label}</div>
                  <div className="text-xl font-semibold" data-testid="delivery-figure">
                    {value}
                  </div>
                  {sub && <div className="text-xs text-muted-foreground">{sub}</div>}
                </CardContent>
              </Card>
            ))}
          </div>
          <div className="flex flex-col gap-2">
            <div className="flex items-center justify-between">
              <span className="text-sm font-medium">
                {t("livreurs.filters.by_driver", "Filter by Driver")}
              </span>
              <div className="flex">
                <Button
                  variant={view === "card" ? "secondary" : "ghost"}
                  size="icon"
                  aria-label="card"
                  onClick={() => setView("card")}
                >
                  <LayoutGrid aria-hidden="true" />
                </Button>
                <Button
                  variant={view === "grid" ? "secondary" : "ghost"}
                  size="icon"
                  aria-label="table"
                  onClick={() => setView("grid")}
                >
                  <List aria-hidden="true" />
                </Button>
              </div>
            </div>
            <div className="flex flex-wrap gap-2">
              <Chip on={filters.driver === null} onClick={() => setFilter({ driver: null })}>
                {t("livreurs.drivers.all", "All Drivers")}
              </Chip>
              {figures.unassigned > 0 || list.some((o) => !o.livreurId) ? (
                <Chip
                  on={filters.driver === "unassigned"}
                  onClick={() =>
                    setFilter({ driver: filters.driver === "unassigned" ? null : "unassigned" })
                  }
                >
                  {t("livreurs.drivers.unassigned", "Unassigned")}
                </Chip>
              ) : null}
              {drivers
                .filter((d) => onBoard.has(d.id))
                .map((d) => (
                  <Chip
                    key={d.id}
                    on={filters.driver === d.id}
                    onClick={() => setFilter({ driver: filters.driver === d.id ? null : d.id })}
                  >
                    <DriverAvatar driver={d} className="h-5 w-5 text-[10px]" />
                    {d.name}
                  </Chip>
                ))}
            </div>
            <span className="text-sm font-medium">
              {t("livreurs.filters.by_status", "Filter by Status")}
            </span>
            <div className="flex flex-wrap gap-2">
              {(["all", "active", "cancelled"] as const).map((status) => (
                <Chip
                  key={status}
                  on={filters.status === status}
                  onClick={() => setFilter({ status })}
                >
                  {t(`livreurs.orders.${status}`, status)}
                </Chip>
              ))}
            </div>
            <span className="text-sm font-medium">
              {t("livreurs.filters.by_source", "By Source")}
            </span>
            <div className="flex flex-wrap gap-2">
              <Chip on={filters.source === "all"} onClick={() => setFilter({ source: "all" })}>
                {t("livreurs.orders.all", "All Orders")}
              </Chip>
              {sourceChips(list, filters.source).map(({ source, count }) => (
                <Chip
                  key={source}
                  on={filters.source === source}
                  onClick={() => setFilter({ source: filters.source === source ? "all" : source })}
                >
                  {source === "POS" ? "POS" : source === "KIOSK" ? "Kiosk" : "Online"}
                  {count > 0 && ` (${count})`}
                </Chip>
              ))}
            </div>
          </div>
          {shown.length === 0 ? (
            <EmptyState
              title={
                filters.driver
                  ? t("livreurs.orders.no_deliveries_filter", "No deliveries for selected drivers.")
                  : t("livreurs.orders.no_deliveries", "No pending deliveries at the moment.")
              }
            />
          ) : view === "card" ? (
            <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-3">
              {shown.map((o) => (
                <DeliveryCard key={o.id} order={o} customers={customers} actions={actions} />
              ))}
            </div>
          ) : (
            <Card className="overflow-x-auto">
              <table className="w-full text-sm">
                <thead>
                  <tr className="border-b border-border text-start text-muted-foreground">
                    {[
                      "order_num",
                      "customer_label",
                      "driver_label",
                      "time_label",
                      "status_label",
                      "actions_label",
                    ].map((key) => (
                      <th key={key} className="p-2 text-start font-medium">
                        {t(`livreurs.orders.${key}`, key)}
                      </th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {shown.map((o) => (
                    <DeliveryTableRow
                      key={o.id}
                      order={o}
                      customers={customers}
                      actions={actions}
                    />
                  ))}
                </tbody>
              </table>
            </Card>
          )}
        </TabsContent>
        <TabsContent value="staff" className="flex flex-col gap-4">
          <SearchInput
            value={staffSearch}
            onChange={(e) => setStaffSearch(e.target.value)}
            placeholder={t("livreurs.staff.search_placeholder", "Search drivers...")}
            className="max-w-md"
          />
          <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-3">
            {staff.map((d) => (
              <Card key={d.id} data-testid="driver-card">
                <CardContent className="flex flex-col gap-2 pt-4">
                  <div className="flex items-center gap-3">
                    <DriverAvatar driver={d} className="h-12 w-12" />
                    <div className="min-w-0 flex-1">
                      <div className="truncate font-semibold">{d.name}</div>
                      <div className="text-sm text-muted-foreground">{d.phone || "N/A"}</div>
                    </div>
                    <Button
                      variant="ghost"
                      size="icon"
                      aria-label={t("livreurs.modal.edit_title", "Edit Driver")}
                      onClick={() => setEditingDriver(d)}
                    >
                      <Pencil aria-hidden="true" />
                    </Button>
                    <Button
                      variant="ghost"
                      size="icon"
                      aria-label={t("common.delete", "Delete")}
                      onClick={() => setDeletingDriver(d)}
                    >
                      <Trash2 aria-hidden="true" />
                    </Button>
                  </div>
                  <div className="flex justify-between text-sm">
                    <span>
                      {t("livreurs.staff.vehicle", "Vehicle")}:{" "}
                      {d.vehicle || t("common.unknown", "Unknown")}
                    </span>
                    <span>
                      {t("livreurs.staff.active_orders", "Active Orders")}:{" "}
                      {list.filter((o) => o.livreurId === d.id).length}
                    </span>
                  </div>
                </CardContent>
              </Card>
            ))}
          </div>
        </TabsContent>
      </Tabs>

      <DeliveryOrderDialog order={viewed} onClose={() => setViewing(null)} />
      <TransferDialog
        order={transferring}
        drivers={drivers}
        onClose={() => setTransferring(null)}
        onPick={async (driver) => {
          const o = transferring;
          setTransferring(null);
          if (!o) return;
          try {
            await assignDriver(o, driver);
            toast({
              title: t("livreurs.messages.order_transferred", "Order Transferred"),
              description: t(
                "livreurs.messages.order_transferred_desc",
                "Order #{{number}} reassigned to {{driver}}.",
                {
                  number: o.orderNumber,
                  driver: driver.name,
                },
              ),
            });
          } catch (error) {
            console.error("[Livreurs] transfer failed:", error);
            toastError(t("common.error", "Error"), (error as Error)?.message ?? "");
          }
        }}
      />
      <CancelDeliveryDialog
        order={cancelling}
        onClose={() => setCancelling(null)}
        onConfirm={async (reason) => {
          const o = cancelling;
          if (!o) return;
          try {
            await cancelDelivery(o, reason);
            setCancelling(null);
            toast({
              title: t("livreurs.messages.order_cancelled", "Order Cancelled"),
              description: t(
                "livreurs.messages.order_cancelled_desc",
                "Order #{{number}} has been cancelled.",
                numberOf(o),
              ),
            });
          } catch (error) {
            console.error("[DeliveryDashboard] handleCancelOrder error:", error);
            // Closed on another terminal before the cancel could go: the board shows it as it is.
            if (isChangedElsewhere(error)) toastChangedElsewhere(t);
            else
              toastError(
                t("common.error", "Error"),
                t("livreurs.messages.cancel_failed", "Failed to cancel order."),
              );
          }
        }}
      />
      {paying && (
        <PaymentModal
          open
          onOpenChange={(open) => !open && setPaying(null)}
          total={amountDue(paying)}
          tax={paying.tax ?? 0}
          customer={paidCustomer}
          cashHandedOver
          registers={registers}
          excludeOrderId={paying.id}
          onConfirm={async (tenders, tip, isTerm, dueDate, registerId) => {
            const o = paying;
            const outcome = await collectPayment(o, tenders, tip, isTerm, dueDate, registerId);
            if (!outcome.ok) {
              collectFailure(outcome);
              if (outcome.code === "stale_order" || outcome.code === "not_collectable")
                setPaying(null);
              throw new Error(outcome.code);
            }
            if (useSettingsStore.getState().autoPrintDeliveryReceipt) {
              const saved = useOrdersStore.getState().orders.find((x) => x.id === o.id);
              if (saved)
                printReceiptCounted(saved, t, toast, { mode: "original" }).catch((error) =>
                  console.error("[DeliveryDashboard] Auto-print failed:", error),
                );
            }
            toast({
              title: t("livreurs.messages.payment_collected", "Payment Collected"),
              description: t(
                "livreurs.messages.payment_collected_desc",
                "Order #{{number}} marked as completed.",
                numberOf(o),
              ),
            });
            setPaying(null);
          }}
        />
      )}
      <DriverFormDialog
        open={editingDriver !== null}
        onOpenChange={(open) => !open && setEditingDriver(null)}
        driver={editingDriver === "new" || editingDriver === null ? undefined : editingDriver}
        busy={driversBusy}
        onSave={async (input) => {
          const store = useLivreurStore.getState();
          if (editingDriver && editingDriver !== "new") {
            await store.updateLivreur(editingDriver.id, input);
            toast({
              title: t("livreurs.messages.driver_updated", "Driver Updated"),
              description: t(
                "livreurs.messages.driver_updated_desc",
                "Information successfully saved.",
              ),
            });
          } else {
            await store.addLivreur(input);
            toast({
              title: t("livreurs.messages.driver_added", "Driver Added"),
              description: t(
                "livreurs.messages.driver_added_desc",
                "{{name}} has been registered.",
                { name: input.name ?? "" },
              ),
            });
          }
        }}
      />
      <DeleteConfirmDialog
        open={deletingDriver !== null}
        onOpenChange={(open) => !open && setDeletingDriver(null)}
        title={t("livreurs.modal.delete_title", "Remove Driver?")}
        description={t(
          "livreurs.modal.delete_desc",
          "Are you sure you want to remove {{name}}? This action cannot be undone.",
          {
            name: deletingDriver?.name ?? "",
          },
        )}
        onConfirm={async () => {
          if (!deletingDriver) return;
          try {
            await useLivreurStore.getState().deleteLivreur(deletingDriver.id);
            toast({
              title: t("livreurs.messages.driver_deleted", "Driver Deleted"),
              description: t(
                "livreurs.messages.driver_deleted_desc",
                "Driver removed from system.",
              ),
            });
          } catch (error) {
            console.error("[Livreurs] delete failed:", error);
          }
        }}
      />
    </div>
  );
}
