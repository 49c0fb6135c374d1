import { FileSearch, MessageCircle, Pencil, Printer, Save, Trash2, X } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useLocation, useNavigate } from "react-router";
import { useCustomerStore } from "../customers/useCustomerStore";
import { WeightInputModal } from "../pos/cart/WeightInputModal";
import type { CartLine } from "../pos/orders/cartLines";
import { resolveOrderCustomer } from "../pos/state/guestContact";
import { numberOrZero } from "../pos/core/minorUnits";
import { ordersApi } from "../pos/orders/ordersApi";
import type { Order } from "../pos/orders/orderTypes";
import { printReceiptCounted } from "../pos/payment/printReceiptCounted";
import { receiptPrintsApi, type ReceiptPrint } from "../pos/payment/receiptPrintsApi";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { generateWhatsAppInvoiceUrl, openWhatsAppLink } from "../pos/payment/whatsappInvoice";
import { useSettingsStore } from "../settings/useSettingsStore";
import { usePermission } from "../shell/access/usePermission";
import { useIsMobile } from "../shell/header/useIsMobile";
import { lri, useCurrency, useFormatters } from "../format";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  ConfirmDialog,
  EmptyState,
  NumberInput,
  PageHeader,
  DialogTitle,
  Select,
  Sheet,
  SheetContent,
  Spinner,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
  Textarea,
  cn,
  useRefusedEntries,
} from "../ui";
import { AddItemDialog } from "./AddItemDialog";
import { AuditHistory } from "./AuditHistory";
import { CustomerChangeDialog } from "./CustomerChangeDialog";
import { GuestBadge } from "./GuestBadge";
import { InvoicePreview } from "./InvoicePreview";
import { OrderLinesCard } from "./OrderLinesCard";
import { OrderPayment } from "./OrderPayment";
import { owedOf } from "./owed";
import { PrintHistoryCard } from "./PrintHistoryCard";
import { SaveGuestAsCustomerButton } from "./SaveGuestAsCustomerButton";
import {
  EDIT_STATUSES,
  offersEdit,
  orderTypeKey,
  paymentStatusOf,
  viewStatusLook,
} from "./orderView";
import { useOrderEditor } from "./useOrderEditor";
import { loadMissingStores, reloadStores } from "../shell/sync/storeLoads";
import { shownCustomerName } from "../pos/orders/walkInName";

const EDIT_RIGHT = "sales.invoices.edit";
/** The key a line's refused price is marked by, before the line's cart id. */
const PRICE_KEY = "line-price:";
const WHEN: Intl.DateTimeFormatOptions = {
  month: "short",
  day: "numeric",
  year: "numeric",
  hour: "2-digit",
  minute: "2-digit",
};

function Row({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-3 text-sm">
      <span className="text-muted-foreground">{label}</span>
      <span className="text-end">{children}</span>
    </div>
  );
}

/** The /orders/view screen: one order, its edit mode, prints, payment and trail. */
export default function OrderViewPage() {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { formatDate } = useFormatters();
  const { check, isMounted } = usePermission();
  const navigate = useNavigate();
  const params = new URLSearchParams(useLocation().search);
  const id = params.get("id") ?? "";
  const returnTo = params.get("returnTo") || "/orders";
  const editAsked = params.get("edit") === "true";
  const [order, setOrder] = useState<Order | null>(null);
  const [state, setState] = useState<"loading" | "loaded" | "missing">("loading");
  const [tab, setTab] = useState("details");
  const [prints, setPrints] = useState<ReceiptPrint[] | null>(null);
  const [printing, setPrinting] = useState(false);
  const [adding, setAdding] = useState(false);
  const [choosing, setChoosing] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [summaryOpen, setSummaryOpen] = useState(false);
  const narrow = useIsMobile();
  const customers = useCustomerStore((s) => s.customers);
  const whatsappOn = useSettingsStore((s) => s.enableWhatsAppDriverInvoices);
  const currencySymbol = useSettingsStore((s) => s.currencySymbol);
  const editor = useOrderEditor(order);
  const entries = useRefusedEntries();
  const { clear: clearRefused } = entries;
  useEffect(() => clearRefused(), [editor.editing, clearRefused]);
  const canEdit = check(EDIT_RIGHT);
  const live = useRef(id);
  live.current = id;

  const loadPrints = useCallback(async (orderId: string) => {
    setPrints(null);
    try {
      const rows = await receiptPrintsApi.listByOrder(orderId);
      if (live.current === orderId) setPrints(rows);
    } catch (error) {
      console.error("[OrdersView] failed to load print history:", error);
      if (live.current === orderId) setPrints([]);
    }
  }, []);

  const reload = useCallback(async () => {
    const fresh = await ordersApi.getById(id);
    if (live.current !== id) return;
    setOrder(fresh);
    setState(fresh ? "loaded" : "missing");
  }, [id]);

  useEffect(() => {
    if (!id) return setState("missing");
    setState("loading");
    setOrder(null);
    ordersApi
      .getById(id)
      .then((fresh) => {
        if (live.current !== id) return;
        setOrder(fresh);
        setState(fresh ? "loaded" : "missing");
        if (fresh) void loadPrints(id);
      })
      .catch((error: unknown) => {
        if (live.current !== id || (error as { name?: string })?.name === "AbortError") return;
        toastError(t("common.error", "Error"), t("orders.view.error_load", "Failed to load order"));
        setState("missing");
      });
    loadMissingStores("registers");
    reloadStores("payments");
    loadMissingStores("customers");
    // t is stable per language; the load follows the id only.
  }, [id, loadPrints]); // eslint-disable-line react-hooks/exhaustive-deps

  // Another terminal's change to this order (a payment, a close) is read again at once, so the
  // page never offers what the order no longer allows.
  useEffect(() => {
    if (!id) return;
    let left = false;
    let stop: (() => void) | null = null;
    ordersApi
      .subscribeToOrders((_action, changed) => {
        if (changed.id === id) void reload().catch(() => {});
      })
      .then((unsubscribe) => {
        if (left) return unsubscribe();
        stop = unsubscribe;
        // A change made between the first read and the subscription raised no event: read once
        // more now that every later change does.
        void reload().catch(() => {});
      })
      .catch((error) => console.warn("[OrdersView] following the order failed:", error));
    return () => {
      left = true;
      stop?.();
    };
  }, [id, reload]);

  // edit=true (re)enters edit mode whenever the order is read in view mode, for the edit right only.
  const { editing, start, follow } = editor;
  useEffect(() => {
    if (!order) return;
    if (editing) follow(order);
    else if (editAsked && canEdit) start();
  }, [order, canEdit]); // eslint-disable-line react-hooks/exhaustive-deps

  if (!isMounted) return null;
  if (state === "loading")
    return (
      <div className="flex min-h-screen items-center justify-center">
        <Spinner size="lg" />
      </div>
    );
  if (state === "missing" || !order)
    return (
      <div className="flex min-h-screen items-center justify-center" data-testid="order-missing">
        <EmptyState
          icon={<FileSearch />}
          title={t("orders.view.not_found", "Order Not Found")}
          description={t(
            "orders.view.not_found_desc",
            "The order you're looking for doesn't exist.",
          )}
          action={
            <Button onClick={() => navigate(returnTo)}>{t("dashboard.goBack", "Go Back")}</Button>
          }
        />
      </div>
    );

  const shown = editor.draft ?? order;
  const lines = shown.items as unknown as CartLine[];
  const look = viewStatusLook(shown.status);
  const pay = paymentStatusOf(shown);
  const customer = resolveOrderCustomer({ ...shown }, customers);
  const rest = owedOf(shown);

  async function print() {
    if (!order || printing) return;
    setPrinting(true);
    try {
      const result = await printReceiptCounted(order, t, toast);
      if (result.ok) {
        void loadPrints(order.id);
        await reload().catch(() => {});
      }
    } finally {
      setPrinting(false);
    }
  }

  async function save() {
    if (await editor.save()) navigate(returnTo);
  }

  async function remove() {
    if (!order) return;
    try {
      await useOrdersStore.getState().deleteOrder(order);
      toast({
        title: t("common.success", "Success"),
        description: t("orders.view.success_deleted", "Order deleted successfully"),
      });
      navigate(returnTo);
    } catch (error) {
      toastError(
        t("common.error", "Error"),
        t("orders.view.error_delete", "Failed to delete order"),
      );
      throw error;
    }
  }

  const money = (value: number | null, onChange: (v: number) => void, testId: string) => (
    <NumberInput
      className="h-8 w-28 text-end"
      value={value}
      onValueChange={(v, refused) => {
        entries.mark(testId, refused);
        if (!refused) onChange(v ?? 0);
      }}
      data-testid={testId}
    />
  );
  // Marked fields of lines no longer on the order do not hold the save back.
  const holdsRefusedEntry = [...entries.refused].some(
    (key) => !key.startsWith(PRICE_KEY) || lines.some((l) => key === PRICE_KEY + l.cartId),
  );

  const actions = editor.editing ? (
    <>
      <Button variant="outline" onClick={editor.cancel} data-testid="edit-cancel">
        <X className="size-4" aria-hidden="true" />
        {t("common.cancel", "Cancel")}
      </Button>
      <Button onClick={() => void save()} disabled={holdsRefusedEntry} data-testid="edit-save">
        <Save className="size-4" aria-hidden="true" />
        {t("orders.view.save_changes", "Save Changes")}
      </Button>
    </>
  ) : (
    <>
      {canEdit && offersEdit(order.status) && (
        <Button variant="outline" onClick={editor.start} data-testid="edit-order">
          <Pencil className="size-4" aria-hidden="true" />
          {t("orders.view.edit_order", "Edit Order")}
        </Button>
      )}
      <Button variant="outline" disabled={printing} onClick={() => void print()}>
        <Printer className="size-4" aria-hidden="true" />
        {t("common.print", "Print")}
      </Button>
      {whatsappOn && (
        <Button
          variant="outline"
          size="icon"
          title={t("send_whatsapp", "Send to Driver via WhatsApp")}
          aria-label={t("send_whatsapp", "Send to Driver via WhatsApp")}
          onClick={() =>
            void openWhatsAppLink(
              generateWhatsAppInvoiceUrl(order as never, order.livreurPhone, currencySymbol),
            )
          }
          data-testid="order-whatsapp"
        >
          <MessageCircle className="size-4" aria-hidden="true" />
        </Button>
      )}
      {check("sales.invoices.delete") && (
        <Button variant="destructive" onClick={() => setDeleting(true)} data-testid="order-delete">
          <Trash2 className="size-4" aria-hidden="true" />
          {t("common.delete", "Delete")}
        </Button>
      )}
    </>
  );

  const details = (
    <Card>
      <CardContent className="flex flex-col gap-3 pt-6" data-testid="order-details">
        <Row label={t("orders.table.status", "Status")}>
          {editor.editing ? (
            <Select
              className="w-40"
              value={shown.status || "completed"}
              onValueChange={(status) => editor.change({ status })}
              options={EDIT_STATUSES.map((s) => ({
                value: s,
                label: t(viewStatusLook(s).key, viewStatusLook(s).fallback),
              }))}
              aria-label={t("orders.table.status", "Status")}
            />
          ) : (
            t(look.key, look.fallback)
          )}
        </Row>
        <Row label={t("orders.view.payment_status", "Payment Status")}>
          <span data-testid="payment-status">
            {t(pay.key, pay.fallback)}
            {pay.remaining !== null ? ` · ${fmt(pay.remaining)}` : ""}
          </span>
        </Row>
        <Row label={t("order_type", "Order Type")}>
          {t(orderTypeKey(shown.orderType || ""), shown.orderType || "")}
        </Row>
        <Row label={t("orders.view.source", "Source")}>
          <span className={cn(shown.sourceType === "KIOSK" && "font-medium text-brand")}>
            {shown.sourceType || "POS"}
          </span>
        </Row>
        {(customer.kind !== "walkin" || customer.name || editor.editing) && (
          <div className="flex flex-col gap-1 rounded-md border p-3 text-sm">
            <div className="flex flex-wrap items-center justify-between gap-2">
              <span className="text-muted-foreground">
                {t("orders.table.customer", "Customer")}
              </span>
              {editor.editing && (
                <Button size="sm" variant="outline" onClick={() => setChoosing(true)}>
                  {t("more.change", "Change")}
                </Button>
              )}
            </div>
            <div className="flex flex-wrap items-center gap-2 font-medium">
              <span data-testid="order-customer">{shownCustomerName(customer.name, t)}</span>
              {customer.kind === "guest" && <GuestBadge />}
            </div>
            {"phone" in customer && customer.phone && <span dir="ltr">{customer.phone}</span>}
            {"address" in customer && (
              <span>
                {[customer.address, customer.zone, customer.city].filter(Boolean).join(", ")}
              </span>
            )}
            {"notes" in customer && customer.notes && (
              <span className="text-muted-foreground">{customer.notes}</span>
            )}
            {customer.kind === "guest" && !editor.editing && (
              <SaveGuestAsCustomerButton
                order={{ ...order }}
                onLinked={() =>
                  void useOrdersStore
                    .getState()
                    .syncOrders()
                    .catch(() => {})
                }
              />
            )}
          </div>
        )}
        {(shown.table?.name || shown.tableName) && (
          <Row label={t("orders.view.table_label", "Table")}>
            {shown.table?.name || shown.tableName}
          </Row>
        )}
        {shown.waiterName && (
          <Row label={t("orders.view.waiter_label", "Waiter")}>{shown.waiterName}</Row>
        )}
        {shown.status === "cancelled" && shown.cancelNote && (
          <div className="rounded-md bg-destructive-soft p-3 text-sm text-destructive">
            <div className="font-medium">
              {t("orders.view.cancellation_reason", "Cancellation Reason")}
            </div>
            {shown.cancelNote}
          </div>
        )}
      </CardContent>
    </Card>
  );

  const summary = (
    <Card>
      <CardHeader>
        <CardTitle>{t("orders.view.summary_title", "Order Summary")}</CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col gap-2" data-testid="order-summary">
        <Row label={t("orders.view.subtotal", "Subtotal")}>
          <span data-testid="summary-subtotal">{fmt(shown.subtotal)}</span>
        </Row>
        <Row label={t("orders.view.discount", "Discount")}>
          {editor.editing
            ? money(shown.discount, (discount) => editor.change({ discount }), "edit-discount")
            : `${shown.discount > 0 ? "-" : ""}${fmt(shown.discount)}`}
        </Row>
        {(shown.appliedPromotions ?? []).length > 0 && (
          <div className="flex flex-col gap-1 text-sm">
            <span className="text-muted-foreground">{t("promotions", "Promotions")}</span>
            {shown.appliedPromotions.map((p, i) => (
              <div key={i} className="flex justify-between gap-2">
                <span>
                  {p.name} · {String(p.type ?? "").replace(/_/g, " ")}
                  {p.details ? ` · ${String(p.details)}` : ""}
                </span>
                <span>-{fmt(numberOrZero(p.discountAmount))}</span>
              </div>
            ))}
          </div>
        )}
        {editor.editing ? (
          <Row label={t("orders.view.tax", "Tax")}>
            {money(shown.tax, (tax) => editor.change({ tax }), "edit-tax")}
          </Row>
        ) : (
          shown.tax > 0 && (
            <Row label={t("orders.view.tax", "Tax")}>
              <span data-testid="summary-vat">{fmt(shown.tax)}</span>
            </Row>
          )
        )}
        <Row label={t("orders.view.tip", "Tip")}>
          {editor.editing
            ? money(shown.tip, (tip) => editor.change({ tip }), "edit-tip")
            : `${shown.tip > 0 ? "+" : ""}${fmt(shown.tip ?? 0)}`}
        </Row>
        <Row label={t("orders.view.total", "Total")}>
          <span className="font-semibold" data-testid="summary-total">
            {fmt(shown.total)}
          </span>
        </Row>
        {shown.loyaltyPointsRedeemed > 0 && (
          <Row label={t("loyalty.points_redeemed", "Points Redeemed")}>
            -{shown.loyaltyPointsRedeemed}
          </Row>
        )}
        {shown.loyaltyPointsEarned > 0 && (
          <Row label={t("loyalty.points_earned", "Points Earned")}>
            +{shown.loyaltyPointsEarned}
          </Row>
        )}
        <Row label={t("orders.view.payment_method", "Payment Method")}>
          {shown.paymentMethod || "—"}
        </Row>
        <Row label={t("orders.view.amount_paid", "Amount Paid")}>
          <span data-testid="summary-paid">{fmt(shown.amountPaid ?? 0)}</span>
        </Row>
        {rest > 0 && (
          <Row label={t("remaining", "Remaining")}>
            <span data-testid="summary-remaining">{fmt(rest)}</span>
          </Row>
        )}
        <OrderPayment order={shown} reload={reload} />
        {!editor.editing && <InvoicePreview order={order} />}
        {editor.editing ? (
          <Textarea
            value={shown.note ?? ""}
            placeholder={t("orders.view.order_note_placeholder", "Add note to order...")}
            onChange={(e) => editor.change({ note: e.target.value })}
            data-testid="edit-note"
          />
        ) : (
          shown.note && (
            <div className="flex flex-col gap-1 text-sm">
              <span className="text-muted-foreground">
                {t("orders.view.order_note", "Order Note")}
              </span>
              <span>{shown.note}</span>
            </div>
          )
        )}
      </CardContent>
    </Card>
  );

  return (
    <div className="flex min-h-screen flex-col bg-background pb-12" data-testid="order-view">
      <PageHeader
        title={t("orders.view.title", "Order #{{number}}", { number: lri(order.orderNumber) })}
        subtitle={
          <span className="flex flex-wrap items-center gap-2">
            {order.timestamp ? formatDate(order.timestamp, WHEN) : ""}
            <Badge className={look.className} data-testid="status-badge">
              {t(look.key, look.fallback)}
            </Badge>
          </span>
        }
        onBack={() => navigate(returnTo, { replace: true })}
        actions={actions}
      />
      <Tabs value={tab} onValueChange={setTab} className="px-gutter">
        <TabsList>
          <TabsTrigger value="details">{t("orders.view.tab_details", "Details")}</TabsTrigger>
          {check("reports.order_audit.view") && (
            <TabsTrigger value="audit">{t("orders.audit.title", "Audit History")}</TabsTrigger>
          )}
        </TabsList>
        <TabsContent value="details">
          <div className="grid gap-4 md:grid-cols-[1fr_22rem]">
            <div className="flex min-w-0 flex-col gap-4">
              {details}
              <OrderLinesCard
                lines={lines}
                edit={
                  editor.editing
                    ? {
                        step: (cartId, d) => void editor.step(cartId, d),
                        weigh: editor.weighLine,
                        sendPending: (cartId) => void editor.sendPending(cartId),
                        edit: editor.edit,
                        refusePrice: (cartId, refused) => entries.mark(PRICE_KEY + cartId, refused),
                        addItem: () => setAdding(true),
                      }
                    : undefined
                }
              />
              <PrintHistoryCard prints={prints} />
            </div>
            {!narrow && <div className="flex min-w-0 flex-col gap-4">{summary}</div>}
          </div>
        </TabsContent>
        {tab === "audit" && (
          <TabsContent value="audit">
            <AuditHistory orderId={order.id} orderNumber={order.orderNumber} />
          </TabsContent>
        )}
      </Tabs>
      {narrow && (
        <>
          <div className="sticky bottom-0 z-10 flex items-center justify-between gap-3 border-t bg-background px-gutter py-3">
            <span className="font-semibold" data-testid="summary-bar-total">
              {t("orders.view.total", "Total")}: {fmt(shown.total)}
            </span>
            <Button size="sm" onClick={() => setSummaryOpen(true)} data-testid="summary-open">
              {t("orders.view.summary_title", "Order Summary")}
            </Button>
          </div>
          <Sheet open={summaryOpen} onOpenChange={setSummaryOpen}>
            <SheetContent side="bottom" className="overflow-y-auto" aria-describedby={undefined}>
              <DialogTitle className="sr-only">
                {t("orders.view.summary_title", "Order Summary")}
              </DialogTitle>
              {summary}
            </SheetContent>
          </Sheet>
        </>
      )}
      <AddItemDialog
        open={adding}
        onOpenChange={setAdding}
        onPick={(product) => {
          setAdding(false);
          void editor.add(product);
        }}
      />
      <CustomerChangeDialog
        open={choosing}
        onOpenChange={setChoosing}
        currentId={shown.customer?.id || shown.customerId}
        onPick={(c) => {
          editor.change({
            customer: { id: c.id, name: c.name, currentBalance: c.currentBalance },
            customerId: c.id,
            customerName: c.name,
          });
          setChoosing(false);
          toast({
            title: t("orders.view.success_updated", "Order updated successfully"),
            description: `${t("orders.view.select_customer_desc", "Choose a customer for this order")}: ${c.name}`,
          });
        }}
      />
      <WeightInputModal
        isOpen={editor.weighingLine !== null}
        onClose={() => editor.weighLine(null)}
        product={editor.weighingLine}
        initialWeight={numberOrZero(editor.weighingLine?.weight) || undefined}
        onConfirm={(weight) => {
          const line = editor.weighingLine;
          if (line) void editor.weigh(line.cartId, weight);
        }}
      />
      <ConfirmDialog
        open={editor.paidQuestion !== null}
        onOpenChange={(open) => {
          if (!open) editor.paidQuestion?.answer(false);
        }}
        title={t("orders.view.paid_edit_title", "This order is paid")}
        description={t(
          "orders.view.paid_edit_desc",
          "With this change the order would owe {{balance}}. Save it anyway?",
          { balance: fmt(editor.paidQuestion?.balance ?? 0) },
        )}
        confirmLabel={t("orders.view.paid_edit_confirm", "Save change")}
        onConfirm={() => editor.paidQuestion?.answer(true)}
        data-testid="order-paid-edit-dialog"
      />
      <ConfirmDialog
        open={deleting}
        onOpenChange={setDeleting}
        destructive
        title={t("orders.modal.delete_title", "Confirm Delete")}
        description={`${t("orders.modal.delete_desc", "Are you sure you want to delete order #{{number}}?", { number: lri(order.orderNumber) })} ${t("orders.modal.delete_warning", "Warning: This action cannot be undone. All order data will be permanently deleted.")}`}
        confirmLabel={t("orders.modal.delete_confirm", "Delete Order")}
        onConfirm={remove}
        data-testid="order-delete-dialog"
      />
    </div>
  );
}
