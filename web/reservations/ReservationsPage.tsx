import {
  ChevronLeft,
  ChevronRight,
  LayoutGrid,
  List,
  MessageCircle,
  MoreVertical,
  Plus,
} from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { usePosStore } from "../pos/state/usePosStore";
import { openWhatsAppLink } from "../pos/payment/whatsappInvoice";
import { useSettingsStore } from "../settings/useSettingsStore";
import { usePermission } from "../shell/access/usePermission";
import type { DateRange } from "../format/dateRanges";
import { BottomNav } from "../shell/header/BottomNav";
import { useTranslation } from "../i18n/translation";
import { useFormatters } from "../format";
import { toast, toastError } from "../shell/providers/toast";
import {
  Badge,
  Button,
  Card,
  DateRangePicker,
  DeleteConfirmDialog,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  EmptyState,
  PageHeader,
  Skeleton,
  type BadgeVariant,
} from "../ui";
import { CancelReservationDialog, ReservationForm, TableDialog } from "./ReservationDialogs";
import type { Reservation } from "./reservationRecords";
import {
  dayText,
  listed,
  START_STATUSES,
  STATUSES,
  summary,
  timeWithMarker,
  whatsappLink,
  whatsappMessage,
} from "./reservationsPage";
import { useReservationStore } from "./useReservationStore";

const COLOUR: Record<string, BadgeVariant> = {
  pending: "warning",
  assigned: "brand",
  completed: "success",
  cancelled: "destructive",
};
const shifted = (d: Date, days: number) =>
  new Date(d.getFullYear(), d.getMonth(), d.getDate() + days);

/** The /reservations screen: the bookings of a day or a range, kept by the staff. */
export default function ReservationsPage() {
  const { t, language } = useTranslation();
  const { formatDate } = useFormatters();
  const navigate = useNavigate();
  const { check, isMounted } = usePermission();
  const reservations = useReservationStore((s) => s.reservations);
  const loading = useReservationStore((s) => s.isLoading);
  const whatsappOn = useSettingsStore((s) => s.enableReservationWhatsapp);
  const address = useSettingsStore((s) => s.whatsappAddress);
  const [range, setRange] = useState<DateRange>(() => ({ from: new Date(), to: new Date() }));
  const [statuses, setStatuses] = useState<string[]>(START_STATUSES);
  const [view, setView] = useState<"list" | "grid">("list");
  const [editing, setEditing] = useState<Reservation | "new" | null>(null);
  const [cancelling, setCancelling] = useState<Reservation | null>(null);
  const [seating, setSeating] = useState<Reservation | null>(null);
  const [assigning, setAssigning] = useState<Reservation | null>(null);
  const [deleting, setDeleting] = useState<Reservation | null>(null);
  const allowed = check("reservations.view");

  useEffect(() => {
    if (!allowed || !range.from) return;
    void useReservationStore
      .getState()
      .fetchReservations(dayText(range.from), dayText(range.to ?? range.from));
    void usePosStore
      .getState()
      .syncTables()
      .catch(() => {});
  }, [allowed, range.from?.getTime(), range.to?.getTime()]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => {
    if (!allowed) return;
    const stop = useReservationStore.getState().subscribeToReservations();
    return () => void stop.then((end) => end());
  }, [allowed]);

  const shown = useMemo(() => listed(reservations, statuses), [reservations, statuses]);
  const figures = summary(shown);
  if (isMounted && !allowed)
    return (
      <div className="flex min-h-screen items-center justify-center p-gutter">
        <EmptyState
          title={t("common.access_denied", "Access Denied")}
          action={<Button onClick={() => navigate(-1)}>{t("common.go_back", "Go Back")}</Button>}
        />
      </div>
    );

  const store = useReservationStore.getState();
  const tableLabel = (id: string) =>
    usePosStore.getState().tables.find((x) => x.id === id)?.label ?? "";
  const statusText = (s: string) =>
    s === "assigned" ? t("status.assigned", "Table Assigned") : t(`status.${s}`, s);
  const write = async (
    r: Reservation,
    changes: Parameters<typeof store.updateReservation>[1],
    title: string,
    description: string,
  ) => {
    try {
      await store.updateReservation(r.id, changes);
      toast({ title, description });
      return true;
    } catch {
      toastError(
        t("common.error", "Error"),
        t("reservations.messages.error_update", "Failed to update reservation"),
      );
      return false;
    }
  };
  const main = (r: Reservation) => {
    if (r.status === "cancelled") return null;
    if (r.status === "completed")
      return (
        <Button
          size="sm"
          variant="outline"
          onClick={() =>
            write(
              r,
              { status: "assigned" },
              t("common.rollback_success", "Status Reverted"),
              t(
                "reservations.messages.rollback_desc",
                "The reservation has been reverted to active status.",
              ),
            )
          }
        >
          {t("common.rollback", "Rollback")}
        </Button>
      );
    if (r.status === "assigned")
      return (
        <Button size="sm" onClick={() => setSeating(r)}>
          {t("reservations.mark_seated", "Mark as Seated")}
        </Button>
      );
    return (
      <Button size="sm" onClick={() => setAssigning(r)}>
        {t("reservations.assign", "Assign")}
      </Button>
    );
  };
  const actions = (r: Reservation) => (
    <div className="flex items-center gap-1" onClick={(e) => e.stopPropagation()}>
      {whatsappOn && r.customerPhone && (
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="ghost" size="icon" aria-label="WhatsApp">
              <MessageCircle aria-hidden="true" />
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent>
            {(["confirmed", "reminder"] as const).map((kind) => (
              <DropdownMenuItem
                key={kind}
                onSelect={() =>
                  void openWhatsAppLink(
                    whatsappLink(r.customerPhone, whatsappMessage(kind, language, r, address)),
                  )
                }
              >
                {kind === "confirmed"
                  ? t("reservations.whatsapp_confirmed", "Confirmed Reservation")
                  : t("reservations.whatsapp_reminder", "Reservation Reminder")}
              </DropdownMenuItem>
            ))}
          </DropdownMenuContent>
        </DropdownMenu>
      )}
      {main(r)}
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button variant="ghost" size="icon" aria-label={t("common.more", "More")}>
            <MoreVertical aria-hidden="true" />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent>
          {r.status !== "cancelled" && (
            <DropdownMenuItem onSelect={() => setCancelling(r)}>
              {t("reservations.cancel_title", "Cancel Reservation")}
            </DropdownMenuItem>
          )}
          <DropdownMenuItem destructive onSelect={() => setDeleting(r)}>
            {t("common.delete", "Delete")}
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );

  const today = dayText(new Date());
  const from = range.from;
  const dayButton = !from
    ? "Select Date"
    : dayText(from) === today
      ? t("common.today", "Today")
      : formatDate(from, { weekday: "short", month: "short", day: "numeric" });
  const move = (days: number) =>
    from && setRange({ from: shifted(from, days), to: shifted(range.to ?? from, days) });

  return (
    <div className="flex min-h-screen flex-col bg-muted/40 pb-20">
      <PageHeader
        title={t("reservations.title", "Reservations")}
        subtitle={t("reservations.desc", "Manage restaurant bookings")}
        onBack={() => navigate(-1)}
      />
      <div className="flex flex-wrap items-center gap-2 px-gutter pb-3">
        <Button
          size="sm"
          variant={statuses.length === 0 ? "default" : "outline"}
          onClick={() => setStatuses([])}
        >
          {t("common.all_status", "All Statuses")}
        </Button>
        {STATUSES.map((s) => (
          <Button
            key={s}
            size="sm"
            variant={statuses.includes(s) ? "default" : "outline"}
            onClick={() =>
              setStatuses((list) => (list.includes(s) ? list.filter((x) => x !== s) : [...list, s]))
            }
          >
            {statusText(s)}
          </Button>
        ))}
        <div className="flex items-center gap-1">
          <Button variant="outline" size="icon" aria-label="previous day" onClick={() => move(-1)}>
            <ChevronLeft className="rtl:rotate-180" aria-hidden="true" />
          </Button>
          <DateRangePicker
            value={range}
            onChange={(r) => setRange(r ?? {})}
            placeholder={dayButton}
          />
          <span className="text-sm font-medium" data-testid="reservation-day">
            {dayButton}
          </span>
          <Button variant="outline" size="icon" aria-label="next day" onClick={() => move(1)}>
            <ChevronRight className="rtl:rotate-180" aria-hidden="true" />
          </Button>
        </div>
        <Button
          variant={view === "grid" ? "secondary" : "ghost"}
          size="icon"
          title="Grid View"
          aria-label="Grid View"
          onClick={() => setView("grid")}
        >
          <LayoutGrid aria-hidden="true" />
        </Button>
        <Button
          variant={view === "list" ? "secondary" : "ghost"}
          size="icon"
          title="Compact List View"
          aria-label="Compact List View"
          onClick={() => setView("list")}
        >
          <List aria-hidden="true" />
        </Button>
        <span className="hidden text-sm text-muted-foreground md:inline">
          {figures.persons} {t("common.person_plural", "Persons")} · {figures.bookings}{" "}
          {t("reservations.total_reservations", "Total Bookings")}
        </span>
        <Button className="ms-auto" onClick={() => setEditing("new")}>
          <Plus aria-hidden="true" />
          {t("reservations.add_new", "Add New")}
        </Button>
      </div>
      <div className="px-gutter">
        {loading && shown.length === 0 ? (
          <div
            className={
              view === "grid" ? "grid gap-3 sm:grid-cols-2 lg:grid-cols-4" : "flex flex-col gap-2"
            }
          >
            {Array.from({ length: view === "grid" ? 8 : 6 }, (_, i) => (
              <Skeleton key={i} className="h-16 w-full" />
            ))}
          </div>
        ) : shown.length === 0 ? (
          <EmptyState
            title={t("reservations.empty_title", "No bookings today")}
            description={t(
              "reservations.empty_desc",
              "You have no reservations scheduled for this date.",
            )}
            action={
              statuses.length > 0 && (
                <Button onClick={() => setStatuses([])}>{t("common.show_all", "Show All")}</Button>
              )
            }
          />
        ) : (
          <div
            className={
              view === "grid" ? "grid gap-3 sm:grid-cols-2 lg:grid-cols-4" : "flex flex-col gap-2"
            }
          >
            {shown.map((r) => {
              const { time, marker } = timeWithMarker(r.time);
              return (
                <Card
                  key={r.id}
                  data-testid="reservation-row"
                  className="flex cursor-pointer flex-wrap items-center gap-3 p-3"
                  onClick={() => setEditing(r)}
                >
                  <div className="w-14 text-center">
                    <div className="font-semibold">{time}</div>
                    {marker && <div className="text-xs text-muted-foreground">{marker}</div>}
                  </div>
                  <div className="min-w-32 flex-1">
                    <div className="font-medium">{r.customerName}</div>
                    <div className="text-sm text-muted-foreground" dir="ltr">
                      {r.customerPhone}
                    </div>
                  </div>
                  <span className="text-sm">{r.partySize}</span>
                  <span className="text-sm">
                    {r.tableName || (view === "grid" ? t("common.unassigned", "Unassigned") : "—")}
                  </span>
                  <Badge variant={COLOUR[r.status] ?? "warning"}>{statusText(r.status)}</Badge>
                  {actions(r)}
                </Card>
              );
            })}
          </div>
        )}
      </div>

      <ReservationForm
        open={editing !== null}
        booking={editing === "new" ? null : editing}
        busy={loading}
        onClose={() => setEditing(null)}
        onSubmit={async (changes) => {
          const existing = editing !== "new" ? editing : null;
          try {
            if (existing) {
              await store.updateReservation(existing.id, changes);
              toast({
                title: t("reservations.messages.updated", "Reservation Updated"),
                description: t(
                  "reservations.messages.updated_desc",
                  "The booking details have been modified.",
                ),
              });
            } else {
              await store.addReservation(changes);
              toast({
                title: t("reservations.messages.added", "Reservation Registered"),
                description: t(
                  "reservations.messages.added_desc",
                  "The booking has been successfully saved.",
                ),
              });
            }
            setEditing(null);
          } catch {
            toastError(
              t("common.error", "Error"),
              existing
                ? t("reservations.messages.error_update", "Failed to update reservation")
                : t("reservations.messages.error_add", "Failed to register reservation"),
            );
          }
        }}
      />
      <CancelReservationDialog
        booking={cancelling}
        onClose={() => setCancelling(null)}
        onConfirm={async (reason, note) => {
          if (!cancelling) return;
          const ok = await write(
            cancelling,
            { status: "cancelled", cancelReason: reason, cancelNote: note },
            t("reservations.messages.cancelled_title", "Reservation Cancelled"),
            t(
              "reservations.messages.cancelled_desc",
              "The booking has been successfully cancelled.",
            ),
          );
          if (ok) setCancelling(null);
        }}
      />
      <TableDialog
        booking={seating}
        title={t("reservations.mark_seated", "Mark as Seated")}
        initial={seating?.tableId ?? ""}
        onClose={() => setSeating(null)}
        onConfirm={async (tableId) => {
          if (!seating) return;
          const ok = await write(
            seating,
            { status: "completed", tableId, tableName: tableLabel(tableId) || seating.tableName },
            t("reservations.messages.seated_title", "Guest Seated"),
            t("reservations.messages.seated_desc", "The reservation has been marked as completed."),
          );
          if (ok) setSeating(null);
        }}
      />
      <TableDialog
        booking={assigning}
        title={t("reservations.assign_table", "Assign Table")}
        initial=""
        onClose={() => setAssigning(null)}
        onConfirm={async (tableId) => {
          if (!assigning) return;
          const ok = await write(
            assigning,
            { status: "assigned", tableId, tableName: tableLabel(tableId) },
            t("common.success", "Success"),
            t(
              "reservations.messages.assigned_desc",
              "The table has been successfully linked to the booking.",
            ),
          );
          if (ok) setAssigning(null);
        }}
      />
      <DeleteConfirmDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        title={t("common.confirm_action", "Confirm Action")}
        description={`${t("common.confirm_delete", "Are you sure you want to delete this?")} ${deleting?.customerName ?? ""} — ${deleting?.date ?? ""} @ ${deleting?.time ?? ""}`}
        onConfirm={async () => {
          if (!deleting) return;
          try {
            await store.deleteReservation(deleting.id);
            toast({
              title: t("common.deleted", "Deleted"),
              description: t("reservations.messages.deleted_desc", "Booking removed."),
            });
          } catch (error) {
            toastError(
              t("common.error", "Error"),
              t("common.error_delete", "Failed to remove the record."),
            );
            throw error;
          }
        }}
      />
      <BottomNav />
    </div>
  );
}
