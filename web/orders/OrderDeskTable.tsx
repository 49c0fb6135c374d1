import { ChevronDown, Eye, MoreVertical } from "lucide-react";
import { Fragment, useState } from "react";
import { isGuestOrder } from "../pos/state/guestContact";
import { ordersApi } from "../pos/orders/ordersApi";
import { generateWhatsAppInvoiceUrl, openWhatsAppLink } from "../pos/payment/whatsappInvoice";
import { useSettingsStore } from "../settings/useSettingsStore";
import { toastError } from "../shell/providers/toast";
import type { OrderListRow } from "../pos/orders/orderTypes";
import { usePermission } from "../shell/access/usePermission";
import { useCurrency } from "../format";
import { useFormatters } from "../format/formatters";
import { useTranslation } from "../i18n/translation";
import {
  Badge,
  Button,
  Checkbox,
  cn,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  Skeleton,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
} from "../ui";
import { GuestBadge } from "./GuestBadge";
import { QuickView } from "./QuickView";
import { editedTooltip, statusBadge, type Tone } from "./orderDesk";
import { Num, OrderNumber, orderRef } from "../format/bidi";
import { methodLabelOf } from "../reports/methodOptions";
import { orderTypeKey } from "./orderView";
import { shownCustomerName } from "../pos/orders/walkInName";

const TONE_CLASS: Record<Tone, string> = {
  yellow: "bg-warning-soft text-warning",
  amber: "bg-warning-soft text-warning",
  orange: "bg-brand-soft text-brand",
  blue: "bg-primary/10 text-primary",
  sky: "bg-primary/10 text-primary",
  teal: "bg-success-soft text-success",
  green: "bg-success-soft text-success",
  red: "bg-destructive-soft text-destructive",
  slate: "bg-muted text-muted-foreground",
  indigo: "bg-primary/15 text-primary",
};

// The thin bar beside a row's check box, in its status colour.
const TONE_BAR: Record<Tone, string> = {
  yellow: "bg-warning",
  amber: "bg-warning",
  orange: "bg-brand",
  blue: "bg-primary",
  sky: "bg-primary/60",
  teal: "bg-success/70",
  green: "bg-success",
  red: "bg-destructive",
  slate: "bg-muted-foreground",
  indigo: "bg-primary/80",
};

const PAYMENT_CLASS: Record<string, string> = {
  paid: "text-success",
  partial: "text-warning",
};

interface Props {
  rows: OrderListRow[];
  loading: boolean;
  selected: readonly string[];
  onSelect: (ids: string[]) => void;
  onView: (row: OrderListRow, edit: boolean) => void;
  onRefund: (row: OrderListRow) => void;
  onDelete: (row: OrderListRow) => void;
}

/** One page of the desk's orders, with selection and each row's actions. */
export function OrderDeskTable({
  rows,
  loading,
  selected,
  onSelect,
  onView,
  onRefund,
  onDelete,
}: Props) {
  const { t } = useTranslation();
  const methodLabel = methodLabelOf(t);
  const { fmt } = useCurrency();
  const { formatDate, formatTime } = useFormatters();
  const { check } = usePermission();
  const [expanded, setExpanded] = useState<string | null>(null);
  const whatsappOn = useSettingsStore((s) => s.enableWhatsAppDriverInvoices);

  // The list row lacks the lines: the invoice text is made from the full order.
  async function sendToDriver(row: OrderListRow) {
    try {
      const order = await ordersApi.getById(row.id);
      if (!order) throw new Error("order not found");
      const symbol = useSettingsStore.getState().currencySymbol;
      await openWhatsAppLink(generateWhatsAppInvoiceUrl(order as never, row.livreurPhone, symbol));
    } catch (error) {
      console.error("[OrderDesk] WhatsApp invoice failed:", error);
      toastError(t("common.error", "Error"), t("common.error_occurred", "An error occurred"));
    }
  }
  const shownIds = rows.map((r) => r.id);
  const allShown = shownIds.length > 0 && shownIds.every((id) => selected.includes(id));

  function toggleAll() {
    // Selections of other pages stay.
    onSelect(
      allShown
        ? selected.filter((id) => !shownIds.includes(id))
        : [...selected, ...shownIds.filter((id) => !selected.includes(id))],
    );
  }
  const toggle = (id: string) =>
    onSelect(selected.includes(id) ? selected.filter((s) => s !== id) : [...selected, id]);

  return (
    <Table data-testid="orders-table">
      <TableHeader>
        <TableRow>
          <TableHead className="w-10">
            <Checkbox checked={allShown} onCheckedChange={toggleAll} aria-label="select all" />
          </TableHead>
          <TableHead>{t("orders.table.id", "Order ID")}</TableHead>
          <TableHead>{t("orders.table.customer", "Customer")}</TableHead>
          <TableHead className="hidden md:table-cell">
            {t("orders.table.date_time", "Date/Time")}
          </TableHead>
          <TableHead className="hidden lg:table-cell">{t("orders.table.user", "User")}</TableHead>
          <TableHead>{t("orders.table.status", "Status")}</TableHead>
          <TableHead align="end">{t("orders.table.total", "Total")}</TableHead>
          <TableHead align="end">{t("orders.table.actions", "Actions")}</TableHead>
        </TableRow>
      </TableHeader>
      <TableBody>
        {loading && rows.length === 0
          ? Array.from({ length: 8 }, (_, i) => (
              <TableRow key={i}>
                <TableCell colSpan={8}>
                  <Skeleton className="h-6 w-full" />
                </TableCell>
              </TableRow>
            ))
          : rows.map((row) => {
              const badge = statusBadge(row);
              const open = expanded === row.id;
              const entries = [
                check("invoice_edit") && (
                  <DropdownMenuItem key="edit" onSelect={() => onView(row, true)}>
                    {t("common.edit", "Edit")}
                  </DropdownMenuItem>
                ),
                whatsappOn && row.orderType === "delivery" && row.livreurPhone && (
                  <DropdownMenuItem key="whatsapp" onSelect={() => void sendToDriver(row)}>
                    {t("send_whatsapp", "Send to Driver via WhatsApp")}
                  </DropdownMenuItem>
                ),
                check("sales.refund") && row.status === "completed" && (
                  <DropdownMenuItem key="refund" onSelect={() => onRefund(row)}>
                    {t("orders.modal.refund_action", "Refund")}
                  </DropdownMenuItem>
                ),
                check("invoice_delete") && (
                  <DropdownMenuItem key="delete" destructive onSelect={() => onDelete(row)}>
                    {t("common.delete", "Delete")}
                  </DropdownMenuItem>
                ),
              ].filter(Boolean);
              return (
                <Fragment key={row.id}>
                  <TableRow
                    data-testid="order-row"
                    data-order={row.orderNumber}
                    className="cursor-pointer"
                    onClick={() => setExpanded(open ? null : row.id)}
                  >
                    <TableCell onClick={(e) => e.stopPropagation()}>
                      <div className="flex items-center gap-2">
                        <span
                          aria-hidden="true"
                          className={cn("h-8 w-1 shrink-0 rounded-full", TONE_BAR[badge.tone])}
                        />
                        <Checkbox
                          checked={selected.includes(row.id)}
                          onCheckedChange={() => toggle(row.id)}
                          aria-label={orderRef(row.orderNumber)}
                        />
                      </div>
                    </TableCell>
                    <TableCell>
                      <div className="flex flex-wrap items-center gap-1 font-medium">
                        <Badge variant="outline">
                          {t(`orders.source.${row.sourceType}`, row.sourceType)}
                        </Badge>
                        <OrderNumber value={row.orderNumber} />
                        {row.offlineRef && (
                          <Badge variant="outline" data-testid="order-offline-ref">
                            <bdi dir="ltr">{row.offlineRef}</bdi>
                          </Badge>
                        )}
                        {row.pagerStatus === "assigned" && row.pagerNumber && (
                          <Badge variant="secondary">
                            {t("pager_short", "PGR")} #{row.pagerNumber}
                          </Badge>
                        )}
                        {row.isEdited && (
                          <Badge
                            variant="warning"
                            title={editedTooltip(
                              t("orders.edited.tooltip", "Edited after creation"),
                              row,
                              (at) => `${formatDate(at)} ${formatTime(at)}`,
                            )}
                          >
                            {t("orders.edited.badge", "Edited")}
                          </Badge>
                        )}
                      </div>
                      <div className="text-xs text-muted-foreground">
                        {t(orderTypeKey(row.orderType), row.orderType.replace("-", " "))}
                      </div>
                    </TableCell>
                    <TableCell>
                      <div className="flex items-center gap-1">
                        <span>{shownCustomerName(row.customerName, t)}</span>
                        {isGuestOrder({ ...row }) && <GuestBadge />}
                      </div>
                      <div className="text-xs text-muted-foreground">
                        {[
                          row.customerPhone ? <Num>{row.customerPhone}</Num> : "",
                          row.tableName
                            ? `${t("orders.table.table_prefix", "Table: ")}${row.tableName}`
                            : row.tableId
                              ? t("orders.table.deleted_table", "Deleted Table")
                              : "",
                          row.waiterName,
                          row.orderType === "delivery" ? row.livreurName : "",
                        ]
                          .filter(Boolean)
                          .map((part, i) => (
                            <Fragment key={i}>
                              {i > 0 && " · "}
                              {part}
                            </Fragment>
                          ))}
                      </div>
                    </TableCell>
                    <TableCell className="hidden md:table-cell">
                      <div>{row.timestamp ? formatDate(row.timestamp) : "—"}</div>
                      <div className="text-xs text-muted-foreground">
                        {row.timestamp ? formatTime(row.timestamp) : ""}
                      </div>
                    </TableCell>
                    <TableCell className="hidden lg:table-cell">{row.userName || "—"}</TableCell>
                    <TableCell>
                      <span
                        className={cn(
                          "rounded-md px-2 py-0.5 text-xs font-medium",
                          TONE_CLASS[badge.tone],
                        )}
                      >
                        {t(badge.key, badge.fallback)}
                      </span>
                      <div
                        className={cn(
                          "text-xs",
                          PAYMENT_CLASS[row.paymentStatus] ?? "text-destructive",
                        )}
                      >
                        {t(`status.${row.paymentStatus}`, row.paymentStatus)}
                      </div>
                    </TableCell>
                    <TableCell align="end">
                      <div className="font-semibold">
                        <Num>{fmt(row.total)}</Num>
                      </div>
                      <div className="text-xs text-muted-foreground">
                        {row.paymentMethod ? methodLabel(row.paymentMethod) : ""}{" "}
                        {row.hasPromotions ? "Promo" : ""}
                      </div>
                    </TableCell>
                    <TableCell align="end" onClick={(e) => e.stopPropagation()}>
                      <div className="flex items-center justify-end gap-1">
                        <Button
                          size="icon"
                          variant="ghost"
                          aria-label={t("livreurs.orders.view_details", "View Details")}
                          onClick={() => onView(row, false)}
                        >
                          <Eye />
                        </Button>
                        {/* A member offered none of its entries gets no empty menu. */}
                        {entries.length > 0 && (
                          <DropdownMenu>
                            <DropdownMenuTrigger asChild>
                              <Button
                                size="icon"
                                variant="ghost"
                                aria-label={t("orders.table.actions", "Actions")}
                              >
                                <MoreVertical />
                              </Button>
                            </DropdownMenuTrigger>
                            <DropdownMenuContent>{entries}</DropdownMenuContent>
                          </DropdownMenu>
                        )}
                        <ChevronDown
                          aria-hidden
                          className={cn("size-4 transition-transform", open && "rotate-180")}
                        />
                      </div>
                    </TableCell>
                  </TableRow>
                  {open && (
                    <TableRow>
                      <TableCell colSpan={8} className="bg-muted/40">
                        <QuickView orderId={row.id} />
                      </TableCell>
                    </TableRow>
                  )}
                </Fragment>
              );
            })}
      </TableBody>
    </Table>
  );
}
