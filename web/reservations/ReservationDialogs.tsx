import { Minus, Plus } from "lucide-react";
import { useEffect, useState } from "react";
import { SaveGuestAsCustomerButton } from "../orders/SaveGuestAsCustomerButton";
import { usePosStore } from "../pos/state/usePosStore";
import { useTranslation } from "../i18n/translation";
import {
  Button,
  DatePicker,
  DialogFooter,
  Field,
  FormDialog,
  Input,
  Label,
  RadioGroup,
  SearchableSelect,
  Textarea,
  TimePicker,
} from "../ui";
import { personsOf } from "../tables/floorCards";
import type { Reservation, ReservationChanges } from "./reservationRecords";
import { dayText, REASONS, statusForTable } from "./reservationsPage";

const NO_TABLE = "none";

/** The tables of the till grouped by floor, with their state. */
export function TableChoice({
  value,
  onChange,
  placeholder,
}: {
  value: string;
  onChange(id: string): void;
  placeholder?: string;
}) {
  const { t } = useTranslation();
  const tables = usePosStore((s) => s.tables);
  const floors = usePosStore((s) => s.floors);
  const statuses = usePosStore((s) => s.tableStatuses);
  const options = [
    { value: NO_TABLE, label: placeholder ?? t("common.unassigned", "Unassigned") },
    ...tables.map((x) => {
      const free = (statuses[x.id] ?? "available") === "available";
      return {
        value: x.id,
        group: floors.find((f) => f.id === x.floorId)?.name ?? x.floorId,
        label: `${x.label} · ${x.seats} ${t("tables.seats", "Seats")}${!free && x.timeElapsed ? ` · ${x.timeElapsed}` : ""} · ${
          free ? t("common.available", "Available") : t("common.occupied", "Occupied")
        }`,
      };
    }),
  ];
  return (
    <SearchableSelect
      value={value || NO_TABLE}
      onValueChange={(v) => onChange(v === NO_TABLE ? "" : v)}
      options={options}
      ariaLabel={t("reservations.table", "Table")}
    />
  );
}

const now = () => {
  const d = new Date();
  return `${String(d.getHours()).padStart(2, "0")}:${String(d.getMinutes()).padStart(2, "0")}`;
};

export function ReservationForm({
  booking,
  open,
  busy,
  onClose,
  onSubmit,
}: {
  booking: Reservation | null;
  open: boolean;
  busy: boolean;
  onClose(): void;
  onSubmit(changes: ReservationChanges): Promise<void>;
}) {
  const { t } = useTranslation();
  const tables = usePosStore((s) => s.tables);
  const [form, setForm] = useState<ReservationChanges>({});
  const [persons, setPersons] = useState("2");
  useEffect(() => {
    if (!open) return;
    void usePosStore
      .getState()
      .syncTables()
      .catch(() => {});
    setForm(
      booking
        ? { ...booking }
        : {
            customerName: "",
            customerPhone: "",
            date: dayText(new Date()),
            time: now(),
            partySize: 2,
            note: "",
            status: "pending",
            tableId: "",
            tableName: "",
          },
    );
    setPersons(String(booking?.partySize ?? 2));
  }, [open, booking]);
  const set = (change: ReservationChanges) => setForm((f) => ({ ...f, ...change }));
  const size = personsOf(persons);
  return (
    <FormDialog
      open={open}
      onOpenChange={(o) => !o && onClose()}
      data-testid="reservation-form"
      title={
        booking
          ? t("reservations.edit_title", "Edit Reservation")
          : t("reservations.add_title", "New Reservation")
      }
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void onSubmit({ ...form, partySize: size });
        }}
      >
        <Field label={t("reservations.form.name", "Customer Name")} required>
          <Input
            required
            value={form.customerName ?? ""}
            onChange={(e) => set({ customerName: e.target.value })}
          />
        </Field>
        <Field label={t("reservations.form.phone", "Phone Number")} required>
          <Input
            required
            dir="ltr"
            placeholder="06XXXXXXXX"
            value={form.customerPhone ?? ""}
            onChange={(e) => set({ customerPhone: e.target.value })}
          />
        </Field>
        {booking && form.customerPhone?.trim() && (
          <SaveGuestAsCustomerButton
            className="self-start"
            guest={{
              name: (form.customerName ?? "").trim(),
              phone: form.customerPhone.trim(),
            }}
          />
        )}
        <div className="grid grid-cols-2 gap-3">
          <Field label={t("reservations.form.date", "Date")}>
            <DatePicker
              value={form.date ? new Date(`${form.date}T00:00:00`) : undefined}
              onChange={(d) => set({ date: d ? dayText(d) : "" })}
              placeholder="Pick a date"
            />
          </Field>
          <Field label={t("reservations.form.time", "Time")}>
            <TimePicker value={form.time || undefined} onChange={(time) => set({ time })} />
          </Field>
        </div>
        <Field label={t("reservations.form.party_size", "Number of Persons")} required>
          <div className="flex items-center gap-2">
            <Button
              variant="outline"
              size="icon"
              aria-label="minus"
              onClick={() => setPersons(String(Math.max(1, size - 1)))}
            >
              <Minus aria-hidden="true" />
            </Button>
            <Input
              className="w-20 text-center"
              value={persons}
              onChange={(e) => setPersons(e.target.value)}
              onBlur={() => setPersons(String(size))}
            />
            <Button
              variant="outline"
              size="icon"
              aria-label="plus"
              onClick={() => setPersons(String(size + 1))}
            >
              <Plus aria-hidden="true" />
            </Button>
          </div>
        </Field>
        <div className="flex flex-col gap-1">
          <Label>{t("reservations.table", "Table")}</Label>
          <TableChoice
            value={form.tableId ?? ""}
            onChange={(id) =>
              set({
                tableId: id,
                tableName: tables.find((x) => x.id === id)?.label ?? "",
                status: statusForTable(id, booking ? booking.status : undefined),
              })
            }
          />
        </div>
        <Field label={t("reservations.form.note", "Special Requests / Notes")}>
          <Textarea
            placeholder="Allergies, table preference..."
            value={form.note ?? ""}
            onChange={(e) => set({ note: e.target.value })}
          />
        </Field>
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={onClose}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button type="submit" disabled={busy}>
            {busy
              ? t("common.saving", "Saving...")
              : booking
                ? t("reservations.form.update", "Update Booking")
                : t("reservations.form.add", "Register Reservation")}
          </Button>
        </DialogFooter>
      </form>
    </FormDialog>
  );
}

export function CancelReservationDialog({
  booking,
  onClose,
  onConfirm,
}: {
  booking: Reservation | null;
  onClose(): void;
  onConfirm(reason: string, note: string): Promise<void>;
}) {
  const { t } = useTranslation();
  const [reason, setReason] = useState<string>("no_show");
  const [note, setNote] = useState("");
  const reasonText = (key: string) => t(`reservations.reasons.${key}`, key);
  return (
    <FormDialog
      open={booking !== null}
      onOpenChange={(o) => !o && onClose()}
      title={t("reservations.cancel_title", "Cancel Reservation")}
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button
            variant="destructive"
            onClick={async () => {
              await onConfirm(reasonText(reason), note);
              setReason("no_show");
              setNote("");
            }}
          >
            {t("common.confirm", "Confirm")}
          </Button>
        </>
      }
    >
      <Label>{t("reservations.cancel_reason", "Cancellation Reason")}</Label>
      <RadioGroup
        value={reason}
        onValueChange={setReason}
        options={REASONS.map((r) => ({ value: r, label: reasonText(r) }))}
      />
      <Field label={t("reservations.cancel_note", "Additional Notes")}>
        <Textarea placeholder="..." value={note} onChange={(e) => setNote(e.target.value)} />
      </Field>
    </FormDialog>
  );
}

export function TableDialog({
  booking,
  title,
  initial,
  onClose,
  onConfirm,
}: {
  booking: Reservation | null;
  title: string;
  initial: string;
  onClose(): void;
  onConfirm(tableId: string): Promise<void>;
}) {
  const { t } = useTranslation();
  const [table, setTable] = useState(initial);
  useEffect(() => setTable(initial), [initial, booking?.id]);
  return (
    <FormDialog
      open={booking !== null}
      onOpenChange={(o) => !o && onClose()}
      title={title}
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button disabled={!table} onClick={() => onConfirm(table)}>
            {t("common.confirm", "Confirm")}
          </Button>
        </>
      }
    >
      <Label>{t("reservations.select_table_confirm", "Confirm Seating Table")}</Label>
      <TableChoice value={table} onChange={setTable} />
    </FormDialog>
  );
}
