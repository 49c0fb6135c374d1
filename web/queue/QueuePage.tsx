import { format } from "date-fns";
import { ChefHat, CheckCircle2, Volume2 } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import type { Order } from "../pos/orders/orderTypes";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { isRightToLeft, useTranslation } from "../i18n/translation";
import { cn } from "../ui";
import { announceReady } from "./announce";
import { CallKeys, preparingOrders, readyOrders, tileFontPx, tileNumber } from "./queueBoard";
import { reloadStores } from "../shell/sync/storeLoads";

export default function QueuePage() {
  const { language } = useTranslation();
  const orders = useOrdersStore((s) => s.orders);
  const autoRemove = useSettingsStore((s) => s.queueAutoRemoveDelay);
  const columns = useSettingsStore((s) => s.queueDisplayColumns);
  const [now, setNow] = useState<number | null>(null);
  const keys = useRef<CallKeys | null>(null);
  keys.current ??= new CallKeys(Date.now());

  // The shell's orders subscription keeps the list live; the board reads only the list.
  useEffect(() => {
    reloadStores("orders");
    const tick = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(tick);
  }, []);

  useEffect(() => {
    const due = keys.current!.onList(orders);
    if (!useSettingsStore.getState().enablePickupSound) return;
    for (const order of due) announceReady(order.queueNumber ?? "");
  }, [orders]);

  const at = now ?? Date.now();
  const preparing = preparingOrders(orders, at);
  const ready = readyOrders(orders, at, Number(autoRemove) || 0);

  return (
    <div
      dir={isRightToLeft(language) ? "rtl" : "ltr"}
      className="flex min-h-screen flex-col bg-slate-950 text-white"
    >
      <header className="flex items-center justify-between px-6 py-4">
        <div>
          <h1 className="text-3xl font-black">Orders Status</h1>
          <p className="text-slate-400">Please collect your order when ready</p>
        </div>
        <span className="font-mono text-3xl tabular-nums" data-testid="queue-clock">
          {now === null ? "--:--:--" : format(now, "HH:mm:ss")}
        </span>
      </header>
      <main className="flex flex-1 gap-6 px-6 pb-4">
        <Column
          className={cn(Number(columns) === 1 && "hidden lg:flex")}
          testId="queue-preparing"
          icon={<ChefHat className="size-7 text-amber-400" aria-hidden />}
          title="Preparing"
          subtitle="Under preparation in kitchen"
          count={preparing.length}
          empty="No active orders"
        >
          {preparing.map((o) => (
            <Tile key={o.id} order={o} baseRem={2} className="bg-slate-800" />
          ))}
        </Column>
        <Column
          testId="queue-ready"
          icon={<CheckCircle2 className="size-7 text-green-400" aria-hidden />}
          title="Ready"
          subtitle="Please proceed to pickup counter"
          empty="Waiting for kitchen"
        >
          {ready.map((o) => (
            <Tile
              key={o.id}
              order={o}
              baseRem={3.75}
              className="animate-[pulse_2.5s_ease-in-out_infinite] bg-green-600"
            />
          ))}
        </Column>
      </main>
      <footer className="flex items-center justify-between border-t border-white/10 px-6 py-2 text-sm text-slate-400">
        <span>Quenzo Kitchen System v2.0</span>
        <span className="flex items-center gap-1.5">
          <Volume2 className="size-4" aria-hidden />
          Audio Enabled
        </span>
      </footer>
    </div>
  );
}

function Column(props: {
  className?: string;
  testId: string;
  icon: ReactNode;
  title: string;
  subtitle: string;
  count?: number;
  empty: string;
  children: ReactNode[];
}) {
  return (
    <section
      data-testid={props.testId}
      className={cn(
        "flex min-w-0 flex-1 flex-col gap-4 rounded-2xl bg-white/5 p-4",
        props.className,
      )}
    >
      <div className="flex items-center gap-3">
        {props.icon}
        <div className="flex-1">
          <h2 className="text-2xl font-bold">{props.title}</h2>
          <p className="text-sm text-slate-400">{props.subtitle}</p>
        </div>
        {props.count !== undefined && (
          <span className="rounded-full bg-amber-500 px-3 py-0.5 font-bold text-slate-950">
            {props.count}
          </span>
        )}
      </div>
      {props.children.length === 0 ? (
        <p className="py-10 text-center text-slate-500">{props.empty}</p>
      ) : (
        <div className="grid auto-rows-min grid-cols-2 gap-3 lg:grid-cols-3">{props.children}</div>
      )}
    </section>
  );
}

/** Chromium 102 has no container units, so the tile measures its own width. */
function Tile({ order, baseRem, className }: { order: Order; baseRem: number; className: string }) {
  const ref = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    setWidth(el.clientWidth);
    if (typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(() => setWidth(el.clientWidth));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const number = tileNumber(order);
  const size = width > 0 ? tileFontPx(baseRem, number.length, width) : undefined;
  return (
    <div
      ref={ref}
      data-order-id={order.id}
      className={cn("flex items-center justify-center rounded-xl px-2 py-4", className)}
    >
      <span
        className="whitespace-nowrap font-black leading-none"
        style={{ fontSize: size ? `${size}px` : `${baseRem}rem` }}
      >
        {number}
      </span>
    </div>
  );
}
