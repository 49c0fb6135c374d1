import { CalendarClock } from "lucide-react";
import { useEffect } from "react";
import { useNavigate } from "react-router";
import { usePermission } from "../shell/access/usePermission";
import { localDay, reservationSummary } from "../shell/header/reservationSummary";
import { useTranslation } from "../i18n/translation";
import { Button } from "../ui";
import { useReservationStore } from "./useReservationStore";

/** The header's count of today's open bookings, followed in realtime. */
export function ReservationBadge() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { check } = usePermission();
  const allowed = check("reservations.view");
  const reservations = useReservationStore((s) => s.reservations);
  useEffect(() => {
    if (!allowed) return;
    const today = localDay();
    void useReservationStore.getState().fetchReservations(today, today);
    const stop = useReservationStore.getState().subscribeToReservations();
    return () => void stop.then((end) => end());
  }, [allowed]);
  if (!allowed) return null;
  const summary = reservationSummary(reservations);
  if (summary.total === 0) return null;
  return (
    <Button
      variant="ghost"
      size="sm"
      className="h-10 rounded-full border bg-muted/40 px-3"
      onClick={() => navigate("/reservations")}
      data-testid="reservation-badge"
    >
      <span className="relative me-2">
        <CalendarClock aria-hidden="true" />
        <span
          className="absolute -end-2 -top-2 flex size-4 animate-bounce items-center justify-center rounded-full bg-primary text-[10px] font-bold text-primary-foreground"
          data-testid="reservation-badge-total"
        >
          <bdi>{summary.total}</bdi>
        </span>
      </span>
      <span className="hidden flex-col items-start text-start leading-tight sm:flex">
        <span className="text-xs font-semibold">
          {t("header.reservations_today", "Today's Activity")}
        </span>
        <span className="text-[11px] text-muted-foreground" data-testid="reservation-badge-summary">
          {t("header.active_summary", "{{total}} ({{pending}}P / {{assigned}}A) • {{guests}} G", {
            total: summary.total,
            pending: summary.pending,
            assigned: summary.assigned,
            guests: summary.guests,
          })}
        </span>
      </span>
    </Button>
  );
}
