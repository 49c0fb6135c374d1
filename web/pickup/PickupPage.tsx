import { ArrowLeft, RefreshCw, ScanLine } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { Link } from "react-router";
import type { Order } from "../pos/orders/orderTypes";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { usePermission } from "../shell/access/usePermission";
import { isRightToLeft, useTranslation } from "../i18n/translation";
import { toastError } from "../shell/providers/toast";
import { Button, ConfirmDialog, SearchInput, buttonClass, cn } from "../ui";
import { PickupCard, type PickupAction } from "./PickupCard";
import {
  findScanned,
  handoffAllWarning,
  needsUnpaidQuestion,
  noMatchText,
  readyOrders,
  unpaidQuestion,
} from "./pickupBoard";
import { usePickupBoard } from "./usePickupBoard";

const TEXT_FIELDS = "input, textarea, select, [contenteditable='true']";

export default function PickupPage() {
  const board = usePickupBoard();
  const { check } = usePermission();
  const { language } = useTranslation();
  const orders = useOrdersStore((s) => s.orders);
  const showQueue = useSettingsStore((s) => s.enableQueueSystem);
  const symbol = useSettingsStore((s) => s.currencySymbol);
  const [search, setSearch] = useState("");
  const [unpaid, setUnpaid] = useState<Order | null>(null);
  const [confirmAll, setConfirmAll] = useState(false);
  const scanner = useRef<HTMLInputElement>(null);

  // A barcode scanner types into whatever holds the focus, so the hidden field takes it back.
  useEffect(() => {
    scanner.current?.focus();
    const refocus = (e: MouseEvent) => {
      const target = e.target as Element | null;
      if (target?.closest(TEXT_FIELDS)) return;
      setTimeout(() => {
        if (!document.querySelector("[role='dialog'], [role='alertdialog']"))
          scanner.current?.focus();
      }, 0);
    };
    document.addEventListener("click", refocus);
    return () => document.removeEventListener("click", refocus);
  }, []);

  const shown = readyOrders(orders, search, Date.now());

  const handOff = (order: Order) => {
    if (needsUnpaidQuestion(order)) setUnpaid(order);
    else void board.complete(order);
  };

  const act = (order: Order, action: PickupAction) => {
    if (action === "handoff") handOff(order);
    else if (action === "call") void board.callAgain(order);
    else void board.sendBack(order);
  };

  const scan = (e: FormEvent<HTMLFormElement>) => {
    e.preventDefault();
    const field = scanner.current;
    const text = field?.value.trim() ?? "";
    if (!field || !text) return;
    field.value = "";
    const found = findScanned(useOrdersStore.getState().orders, text);
    if (found) handOff(found);
    else toastError("No Matching Order", noMatchText(text));
  };

  const openHandoffAll = () => {
    if (!check("orders.edit"))
      toastError("Access Denied", "You don't have permission to hand off orders.");
    else setConfirmAll(true);
  };

  return (
    <div
      dir={isRightToLeft(language) ? "rtl" : "ltr"}
      className="flex min-h-screen flex-col bg-background text-foreground"
    >
      <header className="flex flex-wrap items-center gap-3 border-b px-4 py-3">
        <Link to="/pos" className={buttonClass("ghost", "icon")} aria-label="Back">
          <ArrowLeft className="rtl:rotate-180" aria-hidden />
        </Link>
        <h1 className="text-xl font-bold">Pickup Station</h1>
        <span className="flex items-center gap-1.5 text-sm text-success">
          <span className="size-2 rounded-full bg-success" />
          Live
        </span>
        <div className="ms-auto flex items-center gap-2">
          {shown.length > 0 && (
            <Button onClick={openHandoffAll}>Handoff All ({shown.length})</Button>
          )}
          <Button
            size="icon"
            variant="ghost"
            aria-label="Refresh"
            disabled={board.loading}
            onClick={() => void board.load()}
          >
            <RefreshCw className={cn(board.loading && "animate-spin")} aria-hidden />
          </Button>
        </div>
      </header>
      <main className="flex flex-1 flex-col gap-4 p-4">
        <SearchInput
          placeholder="Search by Queue, Order #, or Name..."
          value={search}
          onChange={(e) => setSearch(e.target.value)}
          className="max-w-md"
        />
        <form onSubmit={scan} className="sr-only">
          <input ref={scanner} aria-label="Barcode scanner" autoComplete="off" />
        </form>
        <p className="flex items-center gap-2 text-sm text-muted-foreground">
          <ScanLine className="size-4" aria-hidden />
          Barcode Scanner Active (Scan receipt to quickly confirm pickup)
        </p>
        {shown.length === 0 ? (
          <p className="py-16 text-center text-muted-foreground">No ready orders to handoff</p>
        ) : (
          <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3">
            {shown.map((order) => (
              <PickupCard
                key={order.id}
                order={order}
                showQueue={showQueue}
                running={(action) => board.isRunning(action, order.id)}
                onAction={(action) => act(order, action)}
              />
            ))}
          </div>
        )}
      </main>
      <ConfirmDialog
        open={unpaid !== null}
        onOpenChange={(open) => !open && setUnpaid(null)}
        title="Unpaid Balance"
        description={unpaid ? unpaidQuestion(unpaid, symbol) : ""}
        cancelLabel="Cancel"
        confirmLabel="Continue Pickup"
        onConfirm={() => {
          if (unpaid) void board.complete(unpaid);
        }}
      />
      <ConfirmDialog
        open={confirmAll}
        onOpenChange={setConfirmAll}
        title="Handoff All Orders"
        description="Confirm before completing every ready order at this station."
        cancelLabel="Cancel"
        confirmLabel={`Handoff All (${shown.length})`}
        onConfirm={() => void board.handoffAll(shown)}
      >
        <dl className="grid grid-cols-2 gap-1 text-sm">
          <dt className="text-muted-foreground">Action</dt>
          <dd>Handoff All</dd>
          <dt className="text-muted-foreground">Station</dt>
          <dd>Pickup Station</dd>
          <dt className="text-muted-foreground">Orders affected</dt>
          <dd>{shown.length}</dd>
        </dl>
        <p className="mt-2 text-sm text-warning">{handoffAllWarning(shown, symbol)}</p>
      </ConfirmDialog>
    </div>
  );
}
