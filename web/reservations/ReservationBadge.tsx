import { CalendarClock } from "lucide-react";
import { useEffect } from "react";
import { useNavigate } from "react-router";
import { usePermission } from "../shell/access/usePermission";
import { localDay, reservationSummary } from "../shell/header/reservationSummary";
import { useTranslation } from "../shell/i18n";
import { Badge, Button, Tooltip } from "../ui";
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
    <Tooltip
      content={t(
        "reservations.badge_detail",
        "{{pending}} pending · {{assigned}} assigned · {{guests}} guests",
        {
          pending: summary.pending,
          assigned: summary.assigned,
          guests: summary.guests,
        },
      )}
    >
      <Button
        variant="ghost"
        size="sm"
        onClick={() => navigate("/reservations")}
        data-testid="reservation-badge"
      >
        <CalendarClock aria-hidden="true" />
        <Badge variant="brand">{summary.total}</Badge>
      </Button>
    </Tooltip>
  );
}
