import { useDraggable } from "@dnd-kit/core";
import { AlertTriangle, Clock, MoreHorizontal, Users } from "lucide-react";
import { memo } from "react";
import { pcount } from "../shell/perf";
import { useTranslation } from "../i18n/translation";
import { cn } from "../ui";
import { badgeColour, cardColour, elapsedText, type TableCard } from "./floorCards";
import { OrderNumber } from "../format/bidi";

const COLOUR = {
  overdue:
    "border-destructive bg-destructive-soft text-destructive shadow-lg shadow-destructive/40",
  warning: "border-warning bg-warning-soft text-warning",
  ontime: "border-success bg-success-soft text-success",
  plain: "",
} as const;
const BADGE = {
  overdue: "bg-destructive text-destructive-foreground animate-pulse",
  warning: "bg-warning text-warning-foreground",
  ontime: "bg-success text-success-foreground",
} as const;

export interface PlanCardProps {
  card: TableCard;
  draggable: boolean;
  timed: boolean;
  limit: number;
  dimmed: boolean;
  showActions: boolean;
  amount: string;
  onPress(card: TableCard): void;
  onActions(card: TableCard): void;
}

/** One table on the plan; redrawn only when its card object changes. */
export const TablePlanCard = memo(function TablePlanCard(props: PlanCardProps) {
  pcount("tables:card-render");
  const { card, draggable, timed, limit, dimmed, showActions, amount } = props;
  const { t } = useTranslation();
  const { setNodeRef, listeners, attributes, transform, isDragging } = useDraggable({
    id: card.id,
    disabled: !draggable,
  });
  const occupied = card.status === "occupied";
  const colour = timed ? cardColour(card, limit) : "plain";
  const showBadge = timed && card.elapsedMin != null;
  const badge = badgeColour(card, limit);
  const top = Math.ceil(card.seats / 2);
  const seats = (n: number) => (
    <div className="flex justify-center gap-1">
      {Array.from({ length: n }, (_, i) => (
        <span key={i} className="h-2 w-5 rounded-full bg-muted-foreground/30" />
      ))}
    </div>
  );
  return (
    <div
      ref={setNodeRef}
      data-testid="table-card"
      data-table={card.label}
      title={
        showBadge
          ? t("tables.occupied_for", "Occupied for {{min}} min", { min: card.elapsedMin ?? 0 })
          : undefined
      }
      className={cn(
        "absolute flex w-32 flex-col gap-1 select-none",
        dimmed && "pointer-events-none opacity-40",
      )}
      style={{
        insetInlineStart: 0,
        top: 0,
        transform: `translate(${card.x + (transform?.x ?? 0)}px, ${card.y + (transform?.y ?? 0)}px)`,
        zIndex: isDragging ? 10 : undefined,
        touchAction: "none",
        direction: "ltr",
      }}
      {...(draggable ? { ...listeners, ...attributes } : {})}
      role="button"
      tabIndex={0}
      onClick={() => props.onPress(card)}
    >
      {seats(top)}
      <div
        className={cn(
          "relative flex min-h-24 flex-col items-center justify-center rounded-xl border-2 p-2 text-center text-xs shadow",
          occupied ? "border-primary bg-primary/10" : "border-border bg-card",
          COLOUR[colour],
        )}
      >
        {card.isShared && <Users className="absolute start-1 top-1 h-3 w-3" aria-label="shared" />}
        {showBadge && (
          <span
            className={cn(
              "absolute -top-3 end-1 flex items-center gap-0.5 rounded-full px-1.5 text-[10px]",
              BADGE[badge],
            )}
          >
            {badge === "overdue" ? (
              <AlertTriangle className="h-3 w-3" aria-hidden="true" />
            ) : (
              <Clock className="h-3 w-3" aria-hidden="true" />
            )}
            {elapsedText(card.elapsedMin ?? 0)}
          </span>
        )}
        {showActions && (
          <button
            type="button"
            title={t("tables.table_actions", "Table Actions")}
            aria-label={t("tables.table_actions", "Table Actions")}
            className="absolute end-1 top-1"
            onClick={(e) => {
              e.stopPropagation();
              props.onActions(card);
            }}
          >
            <MoreHorizontal className="h-4 w-4" aria-hidden="true" />
          </button>
        )}
        <span className="text-sm font-bold">{card.label}</span>
        {occupied ? (
          <>
            <span>{t("tables.occupied", "Occupied")}</span>
            <span>
              {[
                !showBadge && card.timeElapsed,
                card.guestCount,
                card.currentTotal !== undefined && amount,
              ]
                .filter(Boolean)
                .join(" · ")}
            </span>
            <span>
              {card.isShared ? (
                `${card.orderCount} Orders`
              ) : card.orderNumber ? (
                <OrderNumber value={card.orderNumber} />
              ) : (
                ""
              )}
            </span>
          </>
        ) : (
          <>
            <span>
              {card.seats} {t("tables.seats", "Seats")}
            </span>
            <span>{t("tables.available", "Available")}</span>
          </>
        )}
      </div>
      {seats(card.seats - top)}
    </div>
  );
});

/** One table in the narrow list. */
export const TableListCard = memo(function TableListCard(props: {
  card: TableCard;
  timed: boolean;
  dimmed: boolean;
  onPress(card: TableCard): void;
}) {
  pcount("tables:mobile-card-render");
  const { card, timed, dimmed } = props;
  const { t } = useTranslation();
  const occupied = card.status === "occupied";
  return (
    <button
      type="button"
      data-testid="table-card"
      data-table={card.label}
      disabled={dimmed}
      onClick={() => props.onPress(card)}
      className="flex flex-col gap-1 rounded-xl border border-border bg-card p-3 text-start disabled:opacity-40"
    >
      <span className="flex items-center gap-2 font-semibold">
        <span className={cn("h-2 w-2 rounded-full", occupied ? "bg-destructive" : "bg-success")} />
        {card.label}
      </span>
      <span className="text-sm text-muted-foreground">
        {card.seats} {t("tables.seats", "Seats")}
      </span>
      <span className="text-xs">
        {occupied ? t("tables.occupied", "Occupied") : t("tables.available", "Available")}
      </span>
      {timed && occupied && card.timeElapsed && <span className="text-xs">{card.timeElapsed}</span>}
    </button>
  );
});
