import { Minus, Plus } from "lucide-react";
import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { printReceiptCounted } from "../pos/payment/printReceiptCounted";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { usePosStore } from "../pos/state/usePosStore";
import { useIsMobile } from "../shell/header/useIsMobile";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import {
  Badge,
  Button,
  DialogHeader,
  DialogTitle,
  Input,
  Sheet,
  SheetContent,
  Spinner,
} from "../ui";
import { activeTableOrder, type TableCardActions } from "./floorCards";
import { assignAndStart, overviewOrder } from "./seating";
import { OrderNumber } from "../format/bidi";

const DURATIONS = [30, 45, 60, 90];

export function TableSidePanel({ card, onClose, onMove }: TableCardActions) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const narrow = useIsMobile();
  const pending = usePosStore((s) => s.pendingOrders);
  const cartLines = usePosStore((s) => s.orderItems.length);
  const [guests, setGuests] = useState(0);
  const [duration, setDuration] = useState(0);
  const [custom, setCustom] = useState("");
  const [checking, setChecking] = useState(false);
  const [printing, setPrinting] = useState(false);
  const open = card ? pending.filter((o) => o.tableId === card.id) : [];
  useEffect(() => {
    setGuests(0);
    setDuration(0);
    setCustom("");
  }, [card?.id, open.length]);
  if (!card) return null;

  const first = open[0];
  const occupied = card.status === "occupied";
  const done = () => {
    onClose();
    navigate("/pos");
  };
  const start = async () => {
    setChecking(true);
    try {
      const outcome = await assignAndStart(card, guests, duration);
      if (outcome.ok) done();
      else if (outcome.reason === "taken")
        toastError(
          t("tables.sidebar_table_taken_title", "Table Taken"),
          t("tables.sidebar_table_taken_desc", "Another waiter just seated this table!"),
        );
      else
        toastError(
          t("tables.sidebar_network_error_title", "Network Error"),
          t("tables.sidebar_network_error_desc", "Failed to verify table. Please try again."),
        );
    } finally {
      setChecking(false);
    }
  };
  const printBill = async () => {
    const order = activeTableOrder(useOrdersStore.getState().orders, card.id);
    if (!order) {
      console.info("No active order found for table " + card.id);
      return;
    }
    setPrinting(true);
    try {
      await printReceiptCounted(order, t, toast);
    } finally {
      setPrinting(false);
    }
  };

  return (
    <Sheet open onOpenChange={(o) => !o && onClose()}>
      <SheetContent
        side={narrow ? "bottom" : "end"}
        className="flex w-full flex-col gap-4 sm:max-w-[400px]"
        data-testid="table-panel"
      >
        <DialogHeader>
          <DialogTitle>
            {t("tables.sidebar_table_title", "Table {{label}}", { label: card.label })}
          </DialogTitle>
        </DialogHeader>
        <div className="flex items-center gap-2">
          <Badge variant={occupied ? "destructive" : "success"}>
            {occupied ? t("tables.occupied", "Occupied") : t("tables.available", "Available")}
          </Badge>
          <span className="text-sm text-muted-foreground">
            {card.seats} {t("tables.seats", "Seats")}
          </span>
        </div>
        {occupied ? (
          <>
            <dl className="grid grid-cols-3 gap-2 text-sm">
              <div>
                <dt className="text-muted-foreground">
                  {t("tables.sidebar_guest_count", "Guest Count")}
                </dt>
                <dd>{card.guestCount ?? "-"}</dd>
              </div>
              <div>
                <dt className="text-muted-foreground">
                  {t("tables.sidebar_time_elapsed", "Time Elapsed")}
                </dt>
                <dd>{card.timeElapsed || `0${t("minutes_short", "m")}`}</dd>
              </div>
              <div>
                <dt className="text-muted-foreground">
                  {t("tables.sidebar_order_no", "# Order No.")}
                </dt>
                <dd>{first ? <OrderNumber value={first.orderNumber} /> : "-"}</dd>
              </div>
            </dl>
            {first && (
              <Button variant="outline" onClick={() => onMove(card, first.id)}>
                {t("tables.sidebar_change_table", "Change Table")}
              </Button>
            )}
            {(!first || first.items.length === 0) && cartLines === 0 && (
              <Button
                variant="outline"
                onClick={() => {
                  usePosStore.getState().setTableStatus(card.id, "available");
                  usePosStore.getState().setSelectedTable(null);
                  onClose();
                }}
              >
                {t("tables.sidebar_make_available", "Make Table Available")}
              </Button>
            )}
            <p className="text-sm text-muted-foreground">
              {t(
                "tables.sidebar_active_desc",
                "This table is currently active. You can reopen the order to add items or process payment.",
              )}
            </p>
            <Button onClick={async () => (await overviewOrder(card), done())}>
              {t("tables.sidebar_overview", "Overview Order")}
            </Button>
          </>
        ) : (
          <>
            <div className="flex flex-col gap-2">
              <span className="text-sm font-medium">
                {t("tables.sidebar_num_guests", "Number of Guests")}
              </span>
              <div className="flex items-center gap-3">
                <Button
                  variant="outline"
                  size="icon"
                  aria-label="minus"
                  onClick={() => setGuests((g) => Math.max(1, g - 1))}
                >
                  <Minus aria-hidden="true" />
                </Button>
                <span className="w-8 text-center text-lg font-semibold" data-testid="guest-count">
                  {guests}
                </span>
                <Button
                  variant="outline"
                  size="icon"
                  aria-label="plus"
                  onClick={() => setGuests((g) => g + 1)}
                >
                  <Plus aria-hidden="true" />
                </Button>
              </div>
            </div>
            <div className="flex flex-col gap-2">
              <span className="text-sm font-medium">
                {t("tables.sidebar_expected_duration", "Expected Duration (min)")}
              </span>
              <div className="flex flex-wrap gap-2">
                {DURATIONS.map((d) => (
                  <Button
                    key={d}
                    size="sm"
                    variant={duration === d && custom === "" ? "default" : "outline"}
                    onClick={() => {
                      setDuration(d);
                      setCustom("");
                    }}
                  >
                    {d}m
                  </Button>
                ))}
                <Input
                  size="sm"
                  className="w-24"
                  placeholder={t("tables.sidebar_custom_placeholder", "Custom")}
                  value={custom}
                  onChange={(e) => {
                    setCustom(e.target.value);
                    const n = Number(e.target.value);
                    setDuration(Number.isFinite(n) ? n : 0);
                  }}
                />
              </div>
            </div>
            <Button onClick={start} disabled={checking} data-testid="assign-start">
              {checking ? (
                <>
                  <Spinner size="sm" />
                  {t("tables.sidebar_verifying", "Verifying Table")}
                </>
              ) : (
                t("tables.sidebar_assign_start", "Assign & Start Order")
              )}
            </Button>
          </>
        )}
        <Button variant="secondary" onClick={printBill} disabled={printing}>
          {printing && <Spinner size="sm" />}
          {t("tables.sidebar_print_order", "Check/Bill")}
        </Button>
      </SheetContent>
    </Sheet>
  );
}
