import { DndContext, PointerSensor, useSensor, useSensors, type Modifier } from "@dnd-kit/core";
import { Info, Plus, RotateCcw, Save, Search, ToggleLeft, ZoomIn, ZoomOut } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useNavigate, useSearchParams } from "react-router";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { usePosStore } from "../pos/state/usePosStore";
import type { PosTable } from "../pos/state/tablesApi";
import { useReservationStore } from "../reservations/useReservationStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { usePermission } from "../shell/access/usePermission";
import { useCurrency } from "../format";
import { BottomNav } from "../shell/header/BottomNav";
import { useIsMobile } from "../shell/header/useIsMobile";
import { useTranslation } from "../i18n/translation";
import { pcount } from "../shell/perf";
import { toast, toastError } from "../shell/providers/toast";
import { BackButton, Button, cn, Select, Tooltip } from "../ui";
import { useWaiterStore } from "../waiters/useWaiterStore";
import { FloorDialog, SearchTablesDialog } from "./FloorDialogs";
import {
  clampPosition,
  cleanupCandidates,
  filterCards,
  fitZoom,
  floorCards,
  isOverdue,
  placeNewTable,
  reuseCards,
  trackingInForce,
  withTime,
  PLAN_HEIGHT,
  PLAN_WIDTH,
  type CardFilters,
  type TableCard,
} from "./floorCards";
import { MoveTableDialog, type Move } from "./MoveTableDialog";
import { tableClaimsApi } from "./tableClaimsApi";
import { TableActionsDialog } from "./TableActionsDialog";
import { TableEditDialog } from "./TableEditDialog";
import { TableListCard, TablePlanCard } from "./TablePlanCard";
import { TableSidePanel } from "./TableSidePanel";
import { usePointerDrop } from "./usePointerDrop";

const TICK_MS = 30_000;
const SEARCH_QUIET_MS = 200;

/** The /tables screen: the dining room from above, for service and for laying it out. */
export default function FloorPlanPage() {
  pcount("tables:page-render");
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const narrow = useIsMobile();
  const { check, isMounted } = usePermission();
  const { fmt } = useCurrency();
  const mayManage = check("tables_manage");
  const reservationId = params.get("mode") === "reserve" ? params.get("reservationId") : null;
  // Until the toggle is pressed, the mode follows the rights once they are known: layout mode
  // gives a member who may not lay the room out nothing to tap, so they start serving.
  const [chosenMode, setChosenMode] = useState<boolean | null>(
    params.get("mode") === "order" ? true : null,
  );
  const orderMode = chosenMode ?? (isMounted && !mayManage && !reservationId);

  const floors = usePosStore((s) => s.floors);
  const tables = usePosStore((s) => s.tables);
  const statuses = usePosStore((s) => s.tableStatuses);
  const pending = usePosStore((s) => s.pendingOrders);
  const tillTable = usePosStore((s) => s.selectedTable);
  const cartLines = usePosStore((s) => s.orderItems.length);
  const orders = useOrdersStore((s) => s.orders);
  const waiters = useWaiterStore((s) => s.waiters);
  const tracking = useSettingsStore((s) => s.tableTimeTrackingEnabled);
  const limit = useSettingsStore((s) => s.tableTimeLimit);
  const ignoreActive = useSettingsStore((s) => s.tableIgnoreActiveOrders);
  const sharing = useSettingsStore((s) => s.enableTableSharing);
  const time = useMemo(
    () => ({ tracking, sharing, limit, ignoreActive }),
    [tracking, sharing, limit, ignoreActive],
  );
  const timed = trackingInForce(time);

  const [floorName, setFloorName] = useState<string>("--");
  const [zoom, setZoom] = useState(1);
  const [unsaved, setUnsaved] = useState<Record<string, { x: number; y: number }>>({});
  const [searchText, setSearchText] = useState("");
  const [search, setSearch] = useState("");
  const [filters, setFilters] = useState<Omit<CardFilters, "search">>({
    status: "all",
    waiterId: "all",
    overdueOnly: false,
  });
  const [now, setNow] = useState(() => Date.now());
  const [panel, setPanel] = useState<TableCard | null>(null);
  const [actionsOf, setActionsOf] = useState<TableCard | null>(null);
  const [move, setMove] = useState<Move | null>(null);
  const [editing, setEditing] = useState<PosTable | null>(null);
  const [addingFloor, setAddingFloor] = useState(false);
  const [searching, setSearching] = useState(false);
  const [dragging, setDragging] = useState(false);
  const canvas = useRef<HTMLDivElement>(null);
  const dragged = useRef(false);

  // Opening: fit the zoom, the active waiters, and free the tables no order keeps any more.
  useEffect(() => {
    const fit = () => canvas.current && setZoom(fitZoom(canvas.current.clientWidth));
    fit();
    window.addEventListener("resize", fit);
    void useWaiterStore.getState().fetchWaiters(true);
    let closed = false;
    void Promise.allSettled([
      useOrdersStore.getState().syncOrders(),
      usePosStore.getState().syncTables(),
    ]).then(async () => {
      if (closed) return;
      const pos = usePosStore.getState();
      const ids = cleanupCandidates(
        pos.tableStatuses,
        pos.selectedTable,
        pos.orderItems.length > 0 || pos.selectedCustomer !== null,
      );
      if (ids.length === 0) return;
      try {
        const freed = await tableClaimsApi.releaseIdle(ids);
        if (freed.length)
          usePosStore.setState((s) => ({
            tableStatuses: {
              ...s.tableStatuses,
              ...Object.fromEntries(freed.map((id) => [id, "available" as const])),
            },
          }));
      } catch (error) {
        console.warn("[Tables] idle clean-up skipped:", error);
      }
    });
    return () => {
      closed = true;
      window.removeEventListener("resize", fit);
    };
  }, []);
  useEffect(() => {
    if (floorName === "--" && floors[0]) setFloorName(floors[0].name);
  }, [floors, floorName]);
  useEffect(() => {
    const id = setTimeout(() => setSearch(searchText), SEARCH_QUIET_MS);
    return () => clearTimeout(id);
  }, [searchText]);
  useEffect(() => {
    if (!timed) return;
    const id = setInterval(() => setNow(Date.now()), TICK_MS);
    return () => clearInterval(id);
  }, [timed]);

  const floorId = floors.find((f) => f.name === floorName)?.id;
  const statusOf = useCallback((id: string) => statuses[id] ?? "available", [statuses]);
  const baseRef = useRef<readonly TableCard[]>([]);
  const base = useMemo(() => {
    pcount("tables:currentTables-recompute");
    baseRef.current = reuseCards(
      baseRef.current,
      floorCards(tables, floorId, statusOf, pending, unsaved, Date.now()),
    );
    return baseRef.current;
  }, [tables, floorId, statusOf, pending, unsaved]);
  const overdue = useCallback(
    (c: TableCard) => timed && isOverdue(c, orders, limit, now),
    [timed, orders, limit, now],
  );
  const overdueCount = base.filter(overdue).length;
  useEffect(() => {
    if (overdueCount === 0 && filters.overdueOnly)
      setFilters((f) => ({ ...f, overdueOnly: false }));
  }, [overdueCount, filters.overdueOnly]);
  const shownRef = useRef<readonly TableCard[]>([]);
  const shown = useMemo(() => {
    const next = filterCards(
      base,
      { ...filters, search, overdueOnly: timed && filters.overdueOnly },
      overdue,
    ).map((c) => withTime(c, orders, time, now));
    shownRef.current = reuseCards(shownRef.current, next);
    return shownRef.current;
  }, [base, filters, search, timed, overdue, orders, time, now]);
  const counts = {
    all: base.length,
    available: base.filter((c) => c.status === "available").length,
    occupied: base.filter((c) => c.status === "occupied").length,
  };

  const denied = (description: string) =>
    toastError(t("tables.access_denied", "Access Denied"), description);
  const press = useCallback(
    (card: TableCard) => {
      if (dragged.current) return;
      if (orderMode) {
        const pos = usePosStore.getState();
        const serving = pos.selectedTable;
        const occupied = card.status === "occupied";
        if (occupied && card.id !== serving && pos.orderItems.length > 0) {
          toast({
            title: t("tables.table_occupied_title", "Table Occupied"),
            description: t(
              "tables.table_occupied_desc",
              "This table already has an order. Please start a new order.",
            ),
          });
        } else if (card.id === serving) {
          if (occupied && card.orderCount <= 1) setPanel(card);
          else if (occupied) setActionsOf(card);
        } else if (occupied) setActionsOf(card);
        else setPanel(card);
        return;
      }
      if (!mayManage) return;
      if (reservationId) {
        useReservationStore
          .getState()
          .updateReservation(reservationId, {
            tableId: card.id,
            tableName: card.label,
            status: "assigned",
          })
          .then(() => {
            toast({
              title: t("common.success", "Success"),
              description: `Reservation assigned to Table ${card.label}`,
            });
            navigate("/pos");
          })
          .catch(() => toastError(t("common.error", "Error"), "Failed to assign reservation"));
        return;
      }
      const stored = usePosStore.getState().tables.find((x) => x.id === card.id);
      if (stored) setEditing({ ...stored, x: card.x, y: card.y });
    },
    [orderMode, mayManage, reservationId, t, navigate],
  );
  const openActions = useCallback((card: TableCard) => setActionsOf(card), []);

  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 5 } }));
  const scaleAndClamp: Modifier = useCallback(
    ({ transform, active }) => {
      const card = active ? base.find((c) => c.id === active.id) : undefined;
      let x = transform.x / zoom;
      let y = transform.y / zoom;
      if (card) {
        const p = clampPosition(card.x + x, card.y + y);
        x = p.x - card.x;
        y = p.y - card.y;
      }
      return { ...transform, x, y };
    },
    [base, zoom],
  );
  const drop = usePointerDrop(canvas, (moved) => {
    setDragging(false);
    // The click that ends the press comes next; it is not a tap on the card.
    setTimeout(() => (dragged.current = false), 0);
    const card = moved && base.find((c) => c.id === moved.id);
    if (!card) return;
    const p = clampPosition(card.x + moved.dx / zoom, card.y + moved.dy / zoom);
    setUnsaved((u) => ({ ...u, [card.id]: p }));
  });
  const saveLayout = async () => {
    if (!mayManage)
      return denied(t("tables.cannot_save_layout", "You cannot save layout changes."));
    await Promise.all(
      Object.entries(unsaved).map(([id, p]) =>
        usePosStore.getState().updateTable(id, { x: p.x, y: p.y }),
      ),
    );
    setUnsaved({});
    toast({
      title: t("tables.layout_saved", "Layout Saved"),
      description: t("tables.layout_saved_desc", "Table positions have been saved successfully."),
    });
  };
  const addTable = async () => {
    if (!mayManage) return denied(t("tables.cannot_add_tables", "You cannot add tables."));
    const place = placeNewTable(base);
    try {
      const created = await usePosStore
        .getState()
        .addTable({ label: `T-${base.length + 1}`, seats: 4, floorId, ...place });
      setEditing(created);
    } catch {
      toastError(
        t("tables.error", "Error"),
        t("tables.failed_create_table", "Failed to create table."),
      );
    }
  };
  const amountOf = (c: TableCard) => fmt(Math.round(c.currentTotal ?? 0), 0);
  const dimmedOf = (c: TableCard) =>
    orderMode && cartLines > 0 && c.status === "occupied" && c.id !== tillTable;
  const waiterOptions = [
    { value: "all", label: t("tables.all_waiters", "All Waiters") },
    ...waiters.map((w) => ({ value: w.id, label: w.name })),
  ];
  const waiterFilter = waiters.length > 0 && (
    <Select
      value={filters.waiterId}
      onValueChange={(waiterId) => setFilters((f) => ({ ...f, waiterId }))}
      options={waiterOptions}
      size="sm"
      aria-label={t("tables.all_waiters", "All Waiters")}
    />
  );

  return (
    <div className="flex min-h-screen flex-col bg-muted/40 pb-20">
      <header className="flex flex-wrap items-center gap-2 border-b border-border bg-card px-gutter py-2">
        <BackButton onClick={() => navigate(-1)} />
        {!narrow && (
          <a href="/dashboard" onClick={(e) => (e.preventDefault(), navigate("/dashboard"))}>
            <img src="/tarvelin-logo.png" alt="" className="h-8" />
          </a>
        )}
        <Select
          value={floorName === "--" ? undefined : floorName}
          placeholder="--"
          onValueChange={setFloorName}
          options={[...new Set(floors.map((f) => f.name))].map((name) => ({
            value: name,
            label: name,
          }))}
          size="sm"
          aria-label="floor"
        />
        {!orderMode && (
          <>
            <Button
              variant="outline"
              size="icon"
              title={t("tables.add_floor", "Add Floor")}
              aria-label={t("tables.add_floor", "Add Floor")}
              onClick={() =>
                mayManage
                  ? setAddingFloor(true)
                  : denied(t("tables.cannot_manage_floors", "You cannot manage floors."))
              }
            >
              <Plus aria-hidden="true" />
            </Button>
            <Button variant="outline" size="sm" disabled={!mayManage} onClick={addTable}>
              <Plus aria-hidden="true" />
              {t("tables.add_table", "Table")}
            </Button>
          </>
        )}
        {narrow && waiterFilter}
        <Tooltip
          content={
            orderMode
              ? t("tables.exit_edit", "Switch to layout mode")
              : t("tables.enter_edit", "Switch to order mode")
          }
        >
          <Button
            variant={orderMode ? "default" : "outline"}
            size="sm"
            data-testid="floor-mode"
            aria-pressed={orderMode}
            onClick={() => setChosenMode(!orderMode)}
          >
            <ToggleLeft aria-hidden="true" className={cn(orderMode && "rotate-180")} />
            {orderMode
              ? t("tables.mode_order", "Order mode")
              : t("tables.mode_layout", "Layout mode")}
          </Button>
        </Tooltip>
      </header>
      <div className="flex flex-wrap items-center gap-2 px-gutter py-2">
        {(["all", "available", "occupied"] as const).map((status) => (
          <Button
            key={status}
            size="sm"
            variant={filters.status === status ? "default" : "outline"}
            onClick={() => setFilters((f) => ({ ...f, status }))}
          >
            {t(`tables.${status}`, status)}{" "}
            {t("tables.status_counts", "({{count}})", { count: counts[status] })}
          </Button>
        ))}
        {!narrow && waiterFilter}
        {timed &&
          (overdueCount > 0 ? (
            <Button
              size="sm"
              variant={filters.overdueOnly ? "destructive" : "outline"}
              onClick={() => setFilters((f) => ({ ...f, overdueOnly: !f.overdueOnly }))}
            >
              {t("tables.overdue", "Overdue")} ({overdueCount})
            </Button>
          ) : (
            <span className="text-sm text-muted-foreground">
              {t("tables.no_overdue", "No overdue")}
            </span>
          ))}
      </div>
      {narrow ? (
        <div className="grid grid-cols-2 gap-2 px-gutter">
          {shown.length === 0 && (
            <p className="col-span-2 text-center text-sm">
              {t("tables.no_tables_found", "No tables found")}
            </p>
          )}
          {shown.map((c) => (
            <TableListCard
              key={c.id}
              card={c}
              timed={tracking}
              dimmed={dimmedOf(c)}
              onPress={(card) => orderMode && press(card)}
            />
          ))}
        </div>
      ) : (
        <div
          ref={canvas}
          className="relative mx-gutter flex-1 overflow-auto rounded-xl border border-border bg-card"
          style={{ minHeight: 500 }}
          onPointerDownCapture={drop.pressed}
        >
          <DndContext
            sensors={sensors}
            modifiers={[scaleAndClamp]}
            onDragStart={(e) => {
              drop.started(String(e.active.id));
              dragged.current = true;
              setDragging(true);
            }}
            onDragCancel={drop.cancelled}
          >
            <div
              data-testid="floor-canvas"
              className="relative"
              style={{
                width: PLAN_WIDTH,
                height: PLAN_HEIGHT,
                transform: `scale(${zoom})`,
                transformOrigin: "top left",
                transition: dragging ? "none" : "transform 0.4s",
                backgroundImage: "radial-gradient(circle, rgb(0 0 0 / 0.12) 1px, transparent 1px)",
                backgroundSize: "30px 30px",
                direction: "ltr",
              }}
            >
              {shown.map((c) => (
                <TablePlanCard
                  key={c.id}
                  card={c}
                  draggable={!orderMode && mayManage}
                  timed={timed}
                  limit={limit}
                  dimmed={dimmedOf(c)}
                  showActions={orderMode && sharing && c.status === "occupied"}
                  amount={amountOf(c)}
                  onPress={press}
                  onActions={openActions}
                />
              ))}
            </div>
          </DndContext>
          <div className="absolute bottom-3 end-3 flex gap-2">
            {Object.keys(unsaved).length > 0 && (
              <Button onClick={saveLayout}>
                <Save aria-hidden="true" />
                {t("tables.save_layout", "Save")}
              </Button>
            )}
            <Button
              variant="outline"
              size="icon"
              aria-label={t("tables.search", "Search tables")}
              onClick={() => setSearching(true)}
            >
              <Search aria-hidden="true" />
            </Button>
            <Button
              variant="outline"
              size="icon"
              aria-label={t("tables.reset_view", "Reset View")}
              onClick={() => setZoom(1)}
            >
              <RotateCcw aria-hidden="true" />
            </Button>
            <Button
              variant="outline"
              size="icon"
              aria-label="zoom in"
              onClick={() => setZoom((z) => Math.min(2, +(z + 0.1).toFixed(2)))}
            >
              <ZoomIn aria-hidden="true" />
            </Button>
            <Button
              variant="outline"
              size="icon"
              aria-label="zoom out"
              onClick={() => setZoom((z) => Math.max(0.3, +(z - 0.1).toFixed(2)))}
            >
              <ZoomOut aria-hidden="true" />
            </Button>
            <Tooltip
              content={`${t("tables.available", "Available")} (${counts.available}) · ${t("tables.occupied", "Occupied")} (${counts.occupied})`}
            >
              <Button variant="outline" size="icon" aria-label="legend">
                <Info aria-hidden="true" />
              </Button>
            </Tooltip>
          </div>
        </div>
      )}

      <TableSidePanel
        card={panel}
        onClose={() => setPanel(null)}
        onMove={(card, orderId) => setMove({ tableId: card.id, orderId })}
      />
      <TableActionsDialog
        card={actionsOf}
        onClose={() => setActionsOf(null)}
        onMove={(card, orderId) => setMove({ tableId: card.id, orderId })}
      />
      <MoveTableDialog
        move={move}
        onClose={() => setMove(null)}
        onDone={() => {
          setMove(null);
          setPanel(null);
          setActionsOf(null);
        }}
      />
      <TableEditDialog
        table={editing}
        floorName={floorName}
        onClose={() => setEditing(null)}
        onSave={(copy) => {
          if (!mayManage) {
            denied(t("tables.cannot_edit_tables", "You cannot edit tables."));
            return false;
          }
          void usePosStore.getState().updateTable(copy.id, {
            label: copy.label,
            seats: copy.seats,
            x: copy.x,
            y: copy.y,
            floorId: copy.floorId,
          });
          return true;
        }}
        mayDelete={() => {
          if (!mayManage) denied(t("tables.cannot_delete_tables", "You cannot delete tables."));
          return mayManage;
        }}
        onDelete={async (table) => {
          await usePosStore.getState().deleteTable(table.id);
          setUnsaved(({ [table.id]: _, ...rest }) => rest);
        }}
      />
      <FloorDialog
        open={addingFloor}
        onClose={() => setAddingFloor(false)}
        onCreate={async (name) => {
          if (floors.some((f) => f.name === name)) return;
          try {
            const floor = await usePosStore.getState().addFloor({ name });
            setFloorName(floor.name);
            setAddingFloor(false);
          } catch {
            toastError(
              t("tables.error", "Error"),
              t("tables.failed_create_floor", "Failed to create floor."),
            );
          }
        }}
      />
      <SearchTablesDialog
        open={searching}
        onClose={() => setSearching(false)}
        text={searchText}
        onText={setSearchText}
        results={shown}
      />
      <div className={cn(narrow && "hidden")} />
      <BottomNav />
    </div>
  );
}
