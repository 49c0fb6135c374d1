import { ArrowLeft, History, Loader2, RefreshCw, X } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Link, useNavigate } from "react-router";
import type { Order } from "../pos/orders/orderTypes";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { usePermission } from "../shell/access/usePermission";
import { isRightToLeft, useTranslation } from "../i18n/translation";
import { Button, Select, buttonClass, cn } from "../ui";
import { CardNumber, PagerBadge } from "./boardBadges";
import { useClock } from "./boardClock";
import { KdsCard, type CardAction } from "./KdsCard";
import type { KitchenDispatch } from "./kitchenDispatch";
import { boardIndex, columnsOf, expiredCount, lineSummary } from "./kdsBoard";
import { useKdsBoard } from "./useKdsBoard";
import { usePrintersStore } from "../printing/usePrintersStore";

export default function KdsPage() {
  const { check, isMounted } = usePermission();
  const { t, language } = useTranslation();
  const navigate = useNavigate();
  if (!isMounted) return null;
  if (!check("kds.view"))
    return (
      <div
        dir={isRightToLeft(language) ? "rtl" : "ltr"}
        className="flex min-h-screen flex-col items-center justify-center gap-4 bg-slate-950 text-slate-100"
      >
        <h1 className="text-2xl font-bold">{t("common.access_denied", "Access Denied")}</h1>
        <Button variant="secondary" onClick={() => navigate(-1)}>
          {t("common.back", "Back")}
        </Button>
      </div>
    );
  return <KdsBoard />;
}

function KdsBoard() {
  const { t, language } = useTranslation();
  const { check } = usePermission();
  const board = useKdsBoard();
  const orders = useOrdersStore((s) => s.orders);
  const stations = usePrintersStore((s) => s.kitchenStations);
  const showQueue = useSettingsStore((s) => s.enableQueueSystem);
  const recallEnabled = useSettingsStore((s) => s.enableRecallSupport);
  const [station, setStation] = useState("all");
  const [recallOpen, setRecallOpen] = useState(false);

  const activeStations = useMemo(() => stations.filter((s) => s.active), [stations]);
  useEffect(() => {
    if (station !== "all" && !activeStations.some((s) => s.id === station)) setStation("all");
  }, [station, activeStations]);

  const orderById = useMemo(() => new Map(orders.map((o) => [o.id, o])), [orders]);
  const orderOf = (card: KitchenDispatch): Order | undefined =>
    card.orderId ? orderById.get(card.orderId) : undefined;
  // Sorted when the cards or the filter change; a tick only counts the cards past the 12-hour
  // limit, and the columns are rebuilt when that count moves.
  const index = useMemo(() => boardIndex(board.dispatches, station), [board.dispatches, station]);
  const expired = useClock((now) => expiredCount(index, now));
  const columns = useMemo(() => columnsOf(index, expired), [index, expired]);

  const latest = useRef({ board, check, orderOf });
  latest.current = { board, check, orderOf };
  const handlers = useMemo(
    () => ({
      onClear: (card: KitchenDispatch) => latest.current.board.clearHighlight(card.id),
      onReprint: (card: KitchenDispatch) => {
        const { board, check, orderOf } = latest.current;
        if (check("sales.receipt.reprint")) void board.reprint(card, orderOf(card));
      },
      onAction: (card: KitchenDispatch, action: CardAction) => {
        const { board } = latest.current;
        void (action === "start" ? board.start(card) : board.ready(card));
      },
    }),
    [],
  );

  const renderCard = (card: KitchenDispatch, action: CardAction) => (
    <KdsCard
      key={card.id}
      card={card}
      order={orderOf(card)}
      station={station}
      highlights={board.highlights}
      reprinting={board.reprinting.has(card.id)}
      showQueue={showQueue}
      action={action}
      {...handlers}
    />
  );

  return (
    <div
      dir={isRightToLeft(language) ? "rtl" : "ltr"}
      className="dark flex min-h-screen flex-col bg-slate-950 text-slate-100"
    >
      <header className="flex flex-wrap items-center gap-3 border-b border-white/10 px-4 py-3">
        <Link
          to="/pos"
          className={buttonClass("ghost", "icon")}
          aria-label={t("common.back", "Back")}
        >
          <ArrowLeft className="rtl:rotate-180" aria-hidden />
        </Link>
        <h1 className="text-xl font-bold">{t("kds.title", "Kitchen Display System (KDS)")}</h1>
        <div className="ms-auto flex flex-wrap items-center gap-2">
          {activeStations.length > 0 && (
            <Select
              aria-label={t("kds.filter_by_station", "Filter by station")}
              value={station}
              onValueChange={setStation}
              className="w-48"
              options={[
                { value: "all", label: t("kds.all_stations", "All Stations") },
                ...activeStations.map((s) => ({ value: s.id, label: s.name })),
              ]}
            />
          )}
          {recallEnabled && (
            <Button
              variant={recallOpen ? "default" : "secondary"}
              onClick={() => setRecallOpen((o) => !o)}
            >
              <History aria-hidden />
              {t("kds.recall_list", "Recall List")}
            </Button>
          )}
          <Button
            size="icon"
            variant="ghost"
            aria-label="Refresh"
            disabled={board.firstLoad}
            onClick={board.refresh}
          >
            <RefreshCw className={cn(board.firstLoad && "animate-spin")} aria-hidden />
          </Button>
          <span className="flex items-center gap-1.5 text-sm text-green-400">
            <span className="size-2 rounded-full bg-green-500" />
            {t("kds.live", "Live")}
          </span>
        </div>
      </header>
      <main className="flex flex-1 gap-4 overflow-hidden p-4">
        <Column
          title={t("kds.new_tickets", "New Tickets")}
          testId="kds-new"
          empty={t("kds.all_caught_up", "All caught up")}
          count={columns.fresh.length}
          bulk={
            columns.fresh.length > 0 && (
              <BulkButton
                running={board.bulkRunning}
                onClick={() => void board.bulk(columns.fresh, "preparing")}
              >
                {t("kds.start_all", "Start All")}
              </BulkButton>
            )
          }
        >
          {columns.fresh.map((c) => renderCard(c, "start"))}
        </Column>
        <Column
          title={t("kds.preparing", "Preparing")}
          testId="kds-preparing"
          empty={t("kds.no_active_prep", "No active prep")}
          count={columns.preparing.length}
          bulk={
            columns.preparing.length > 0 && (
              <BulkButton
                running={board.bulkRunning}
                onClick={() => void board.bulk(columns.preparing, "ready")}
              >
                {t("kds.mark_all_ready", "Mark All Ready")}
              </BulkButton>
            )
          }
        >
          {columns.preparing.map((c) => renderCard(c, "ready"))}
        </Column>
        {recallEnabled && recallOpen && (
          <aside className="flex w-80 shrink-0 flex-col gap-2 rounded-xl border border-white/10 p-3">
            <div className="flex items-center justify-between">
              <h2 className="font-semibold">{t("kds.recently_ready", "Recently Ready")}</h2>
              <Button
                size="icon"
                variant="ghost"
                aria-label="✕"
                onClick={() => setRecallOpen(false)}
              >
                <X aria-hidden />
              </Button>
            </div>
            {columns.recall.length === 0 && (
              <p className="text-sm text-slate-400">
                {t("kds.no_ready_tickets", "No ready tickets.")}
              </p>
            )}
            {columns.recall.map((card) => {
              const order = orderOf(card);
              return (
                <div
                  key={card.id}
                  className="flex items-start gap-2 rounded-lg bg-slate-900 p-2 text-sm"
                >
                  <div className="flex-1">
                    <div className="flex flex-wrap items-center gap-1.5 font-semibold">
                      <CardNumber card={card} order={order} />
                      {order?.queueNumber && (
                        <span>
                          {t("kds.queue_short", "Q")} {order.queueNumber}
                        </span>
                      )}
                      {order?.pagerStatus === "assigned" && (
                        <PagerBadge number={order.pagerNumber} t={t} />
                      )}
                    </div>
                    <div className="text-xs text-slate-400">{lineSummary(card)}</div>
                  </div>
                  <Button
                    size="icon"
                    variant="secondary"
                    title={t("kds.recall_to_preparing", "Recall back to Preparing")}
                    aria-label={t("kds.recall_to_preparing", "Recall back to Preparing")}
                    onClick={() => void board.recall(card)}
                  >
                    <History aria-hidden />
                  </Button>
                </div>
              );
            })}
          </aside>
        )}
      </main>
    </div>
  );
}

function Column(props: {
  title: string;
  testId: string;
  empty: string;
  count: number;
  bulk: ReactNode;
  children: ReactNode;
}) {
  return (
    <section data-testid={props.testId} className="flex min-w-0 flex-1 flex-col gap-3">
      <div className="flex items-center gap-2">
        <h2 className="text-lg font-semibold">{props.title}</h2>
        <span className="rounded-full bg-white/10 px-2 text-sm">{props.count}</span>
        <div className="ms-auto">{props.bulk}</div>
      </div>
      <div className="grid flex-1 auto-rows-min grid-cols-1 gap-3 overflow-y-auto xl:grid-cols-2">
        {props.count === 0 ? <p className="text-slate-400">{props.empty}</p> : props.children}
      </div>
    </section>
  );
}

function BulkButton({
  running,
  onClick,
  children,
}: {
  running: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <Button size="sm" variant="secondary" disabled={running} onClick={onClick}>
      {running && <Loader2 className="animate-spin" aria-hidden />}
      {children}
    </Button>
  );
}
