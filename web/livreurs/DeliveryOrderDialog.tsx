import { Plus } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useCustomerStore } from "../customers/useCustomerStore";
import { isChangedElsewhere, toastChangedElsewhere } from "../orders/changedElsewhere";
import { GuestBadge } from "../orders/GuestBadge";
import { SaveGuestAsCustomerButton } from "../orders/SaveGuestAsCustomerButton";
import { resolveOrderCustomer } from "../pos/state/guestContact";
import type { Order, OrderInput } from "../pos/orders/orderTypes";
import { ProductModal } from "../pos/till/ProductModal";
import { SupplementsModal } from "../pos/cart/SupplementsModal";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { usePosStore } from "../pos/state/usePosStore";
import { usePermission } from "../shell/access/usePermission";
import { useUserStore } from "../shell/access/userStore";
import { useCurrency } from "../format";
import { useFormatters } from "../format/formatters";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import {
  Badge,
  Button,
  Dialog,
  DialogContent,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  FormDialog,
  Input,
  NumberInput,
  SearchInput,
  Select,
  Textarea,
} from "../ui";
import {
  addAddon,
  entryOf,
  holdsRefusedEntry,
  newLine,
  paymentBadge,
  sameOrder,
  withTotals,
  type EditLine,
} from "./deliveryOrderEdit";
import { DeliveryOrderLines } from "./DeliveryOrderLines";
import { statusText } from "./DeliveryOrders";
import { OrderNumber } from "../format/bidi";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";
import type { Product } from "../catalogue/catalogueForms";

const STATUSES = ["pending", "preparing", "ready", "completed", "cancelled"];
const SHOWN_LINES = 5;

/** One delivery order in full, corrected on the spot and saved in one write. */
export function DeliveryOrderDialog({ order, onClose }: { order: Order | null; onClose(): void }) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { formatDate, formatTime } = useFormatters();
  const { check } = usePermission();
  const customers = useCustomerStore((s) => s.customers);
  const products = useCatalogueStore((s) => s.products);
  const [editing, setEditing] = useState(false);
  const [copy, setCopy] = useState<Order | null>(null);
  const [allLines, setAllLines] = useState(false);
  const [saving, setSaving] = useState(false);
  const [supplementLine, setSupplementLine] = useState<number | null>(null);
  const [picking, setPicking] = useState(false);
  const [search, setSearch] = useState("");
  const [optionsOf, setOptionsOf] = useState<Product | null>(null);

  // A change made elsewhere replaces the copy, unsaved edits included.
  useEffect(() => setCopy(order ? structuredClone(order) : null), [order]);
  useEffect(() => {
    if (!order) setEditing(false);
  }, [order]);

  const shown = editing ? copy : order;
  const lines = (shown?.items ?? []) as EditLine[];
  const picked = useMemo(() => {
    const needle = search.toLowerCase();
    return products.filter(
      (p) =>
        p.availability === "active" &&
        (!needle ||
          p.name.toLowerCase().includes(needle) ||
          p.category.toLowerCase().includes(needle)),
    );
  }, [products, search]);
  if (!order || !shown) return null;

  const update = (change: (o: Order) => Order) => setCopy((c) => (c ? withTotals(change(c)) : c));
  const setLine = (index: number, next: EditLine | null) =>
    update((o) => ({
      ...o,
      items: (o.items as EditLine[]).flatMap((l, i) =>
        i !== index ? [l] : next ? [next] : [],
      ) as Order["items"],
    }));
  const addLine = (line: EditLine) =>
    update((o) => ({ ...o, items: [...o.items, line] as Order["items"] }));
  const cancelEdit = () => {
    setCopy(structuredClone(order));
    setEditing(false);
  };
  const save = async () => {
    if (!copy || holdsRefusedEntry(copy)) return;
    if (sameOrder(copy, order)) {
      setEditing(false);
      return;
    }
    setSaving(true);
    try {
      const user = useUserStore.getState().currentUser?.name || "User";
      await useOrdersStore.getState().updateOrder({
        ...copy,
        updatedBy: `${user}:${usePosStore.getState().clientId}:order_edit`,
      });
      await useOrdersStore.getState().syncOrders();
      toast({ title: t("common.success", "Success"), description: "Order updated successfully" });
      setEditing(false);
    } catch (error) {
      console.error("[DeliveryOrderDialog] save failed:", error);
      if (isChangedElsewhere(error)) {
        // The order read again replaces the copy: another terminal's payment or kitchen state
        // is never written over.
        toastChangedElsewhere(t);
        await useOrdersStore
          .getState()
          .syncOrders()
          .catch(() => {});
      } else toastError(t("common.error", "Error"), "Failed to update order");
    } finally {
      setSaving(false);
    }
  };

  const who = resolveOrderCustomer(shown as OrderInput, customers);
  const badge = paymentBadge(shown);
  const badgeText =
    badge.key === "refunded" || badge.key === "paid"
      ? statusText(t, badge.key)
      : `${badge.key === "on_account" ? t("orders.tabs.on_account", "On account") : statusText(t, badge.key)} · ${fmt(badge.remaining)}`;
  const visible = allLines ? lines : lines.slice(0, SHOWN_LINES);

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent size="lg" aria-describedby={undefined} data-testid="delivery-order-dialog">
        <DialogHeader className="flex-row items-center justify-between gap-2">
          <DialogTitle>{t("orders.view.details", "Order Details")}</DialogTitle>
          {!saving && check("invoice_edit") && (
            <Button
              size="sm"
              variant="outline"
              onClick={editing ? cancelEdit : () => setEditing(true)}
            >
              {editing ? t("common.cancel", "Cancel") : t("common.edit", "Edit")}
            </Button>
          )}
        </DialogHeader>
        <div className="flex max-h-[70vh] flex-col gap-4 overflow-y-auto">
          <div className="grid gap-3 text-sm sm:grid-cols-2">
            <div>
              <div className="text-muted-foreground">Order ID</div>
              <OrderNumber className="block font-semibold" value={shown.orderNumber} />
            </div>
            <div>
              <div className="text-muted-foreground">{t("orders.table.status", "Status")}</div>
              {editing ? (
                <Select
                  value={shown.status || "completed"}
                  onValueChange={(status) => update((o) => ({ ...o, status }))}
                  options={STATUSES.map((s) => ({ value: s, label: statusText(t, s) }))}
                  aria-label="status"
                />
              ) : (
                <div className="flex gap-2">
                  <Badge>{statusText(t, shown.status || "completed")}</Badge>
                  <Badge variant="outline">{badgeText}</Badge>
                </div>
              )}
            </div>
            <div>
              <div className="text-muted-foreground">{t("orders.table.customer", "Customer")}</div>
              {editing ? (
                <div className="flex flex-col gap-2">
                  <Input
                    placeholder="Name"
                    value={shown.customerName}
                    onChange={(e) => update((o) => ({ ...o, customerName: e.target.value }))}
                  />
                  <Input
                    placeholder="Phone"
                    value={shown.customerPhone ?? ""}
                    onChange={(e) =>
                      update((o) => ({
                        ...o,
                        customerPhone: e.target.value,
                        ...(o.customer
                          ? { customer: { ...o.customer, phone: e.target.value } }
                          : {}),
                      }))
                    }
                  />
                </div>
              ) : (
                <div>
                  <div className="flex items-center gap-2 font-medium">
                    {who.name || t("walk_in_customer", "Walk-in Customer")}
                    {who.kind === "guest" && <GuestBadge />}
                  </div>
                  <div>{who.phone || "N/A"}</div>
                  {(who.address || who.zone || who.city) && (
                    <div>{[who.address, who.zone, who.city].filter(Boolean).join(", ")}</div>
                  )}
                  {who.notes && <div className="text-muted-foreground">{who.notes}</div>}
                  {who.kind === "guest" && (
                    <SaveGuestAsCustomerButton
                      order={shown as OrderInput & { id: string }}
                      className="mt-2"
                      onLinked={() => void useOrdersStore.getState().syncOrders()}
                    />
                  )}
                </div>
              )}
            </div>
            <div>
              <div className="text-muted-foreground">Date/Time</div>
              <div>
                {formatDate(shown.timestamp, { month: "long", day: "numeric", year: "numeric" })} at{" "}
                {formatTime(shown.timestamp)}
              </div>
              {shown.tableId && (
                <div>
                  {t("orders.view.table_label", "Table")}: {shown.tableName || "N/A"}
                </div>
              )}
              {shown.waiterName && (
                <div>
                  {t("orders.view.waiter_label", "Waiter")}: {shown.waiterName}
                </div>
              )}
            </div>
          </div>
          {!editing && shown.status === "cancelled" && shown.cancelNote && (
            <div className="rounded-lg bg-destructive-soft p-3 text-sm">
              <div className="font-medium">Cancellation Reason</div>
              {shown.cancelNote}
            </div>
          )}

          <div className="flex items-center justify-between">
            <h3 className="font-semibold">
              {t("orders.table.items", "Items")} ({lines.length})
            </h3>
            {editing && (
              <Button size="sm" variant="outline" onClick={() => setPicking(true)}>
                <Plus aria-hidden="true" />
                {t("orders.view.add_item", "Add Item")}
              </Button>
            )}
          </div>
          <DeliveryOrderLines
            lines={visible}
            editing={editing}
            onChange={setLine}
            onSupplements={setSupplementLine}
          />
          {lines.length > SHOWN_LINES && (
            <Button variant="link" onClick={() => setAllLines((v) => !v)}>
              {allLines ? "Show Less" : `Show ${lines.length - SHOWN_LINES} more items`}
            </Button>
          )}

          <div className="flex flex-col gap-2 text-sm">
            <div className="flex justify-between">
              <span>Subtotal</span>
              <span>{fmt(shown.subtotal)}</span>
            </div>
            <div className="flex items-center justify-between">
              <span>Discount</span>
              {editing ? (
                <NumberInput
                  className="w-28"
                  size="sm"
                  data-testid="delivery-discount"
                  value={entryOf(shown.discount)}
                  onValueChange={(v, refused) =>
                    update((o) => ({ ...o, discount: refused ? NaN : (v ?? 0) }))
                  }
                />
              ) : (
                <span className={shown.discount > 0 ? "text-destructive" : undefined}>
                  {shown.discount > 0 ? `-${fmt(shown.discount)}` : fmt(0)}
                </span>
              )}
            </div>
            <div className="flex items-center justify-between">
              <span>Tip</span>
              {editing ? (
                <NumberInput
                  className="w-28"
                  size="sm"
                  data-testid="delivery-tip"
                  value={entryOf(shown.tip)}
                  onValueChange={(v, refused) =>
                    update((o) => ({ ...o, tip: refused ? NaN : (v ?? 0) }))
                  }
                />
              ) : (
                <span className={shown.tip > 0 ? "text-success" : undefined}>{fmt(shown.tip)}</span>
              )}
            </div>
            {editing && (
              <label className="flex flex-col gap-1">
                <span>{t("orders.view.order_note", "Order Note")}</span>
                <Textarea
                  value={shown.note}
                  placeholder="Enter manual note or delivery instructions..."
                  onChange={(e) => update((o) => ({ ...o, note: e.target.value }))}
                />
              </label>
            )}
            <div className="flex justify-between text-base font-semibold">
              <span>Total</span>
              <span data-testid="delivery-order-total">{fmt(shown.total)}</span>
            </div>
          </div>
        </div>
        <DialogFooter>
          {editing ? (
            <>
              <Button variant="outline" onClick={cancelEdit}>
                {t("common.cancel", "Cancel")}
              </Button>
              <Button
                loading={saving}
                disabled={saving || lines.length === 0 || holdsRefusedEntry(shown)}
                onClick={save}
              >
                {t("orders.view.save_changes", "Save Changes")}
              </Button>
            </>
          ) : (
            <Button onClick={onClose}>{t("common.done", "Done")}</Button>
          )}
        </DialogFooter>

        <FormDialog
          open={picking}
          onOpenChange={setPicking}
          size="lg"
          title={t("orders.view.add_item_title", "Add Product to Order")}
        >
          <SearchInput
            autoFocus
            value={search}
            onChange={(e) => setSearch(e.target.value)}
            placeholder={t("pos.search_placeholder", "Search products...")}
          />
          <div className="grid max-h-96 grid-cols-2 gap-2 overflow-y-auto sm:grid-cols-3">
            {picked.length === 0 && (
              <p className="text-sm">{t("common.no_results", "No results")}</p>
            )}
            {picked.map((p) => (
              <button
                key={p.id}
                type="button"
                className="flex flex-col items-start gap-1 rounded-lg border border-border p-2 text-start text-sm hover:bg-accent"
                onClick={() => {
                  setPicking(false);
                  if (p.variants.length || p.addons.length) setOptionsOf(p);
                  else addLine(newLine(p, [], null));
                }}
              >
                <img
                  src={p.image || "/placeholder.svg"}
                  alt=""
                  className="h-16 w-full rounded object-cover"
                />
                <span className="font-medium">{p.name}</span>
                <span>{fmt(p.price)}</span>
                <span className="text-xs text-muted-foreground">{p.category}</span>
              </button>
            ))}
          </div>
        </FormDialog>
        <ProductModal
          open={optionsOf !== null}
          onOpenChange={(open) => !open && setOptionsOf(null)}
          product={optionsOf}
          onAddToCart={(p, addonIds, variant) => {
            addLine(newLine(p, addonIds, variant));
            setOptionsOf(null);
          }}
        />
        <SupplementsModal
          open={supplementLine !== null}
          onOpenChange={(open) => !open && setSupplementLine(null)}
          parentCartId={supplementLine !== null ? (lines[supplementLine]?.cartId ?? null) : null}
          onAddSupplement={(s) => {
            if (supplementLine === null) return;
            const line = lines[supplementLine];
            if (line) setLine(supplementLine, addAddon(line, s));
          }}
        />
      </DialogContent>
    </Dialog>
  );
}
