import { Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "../../i18n/translation";
import { Button, Checkbox, Input, Switch, TimePicker } from "../../ui";
import { useBusinessStore, type SpecialDay } from "../useBusinessStore";

function ZoneRow({ zone }: { zone: Record<string, unknown> & { id: string } }) {
  const { t } = useTranslation();
  const updateZone = useBusinessStore((s) => s.updateZone);
  const removeZone = useBusinessStore((s) => s.removeZone);
  const [name, setName] = useState(String(zone.name ?? ""));
  const [fee, setFee] = useState(String(zone.fee ?? 0));
  const [radius, setRadius] = useState(String(zone.radiusKm ?? 0));
  // The fields follow the store: a failed update puts the saved zone back, and so do they.
  useEffect(() => setName(String(zone.name ?? "")), [zone.name]);
  useEffect(() => setFee(String(zone.fee ?? 0)), [zone.fee]);
  useEffect(() => setRadius(String(zone.radiusKm ?? 0)), [zone.radiusKm]);
  const num = (text: string) => (Number.isFinite(Number(text)) && text.trim() ? Number(text) : 0);
  return (
    <div className="flex flex-wrap items-center gap-2 py-2" data-testid="zone-row">
      <Input
        className="w-44"
        aria-label={t("settings.bp_zone_name", "Zone name")}
        value={name}
        onChange={(e) => setName(e.target.value)}
        onBlur={() => name !== zone.name && void updateZone(zone.id, { name })}
      />
      <Input
        className="w-24"
        type="number"
        aria-label={t("settings.bp_delivery_fee", "Delivery fee")}
        value={fee}
        onChange={(e) => setFee(e.target.value)}
        onBlur={() => void updateZone(zone.id, { fee: num(fee) })}
      />
      <Input
        className="w-24"
        type="number"
        aria-label={t("settings.bp_radius", "Delivery radius (km)")}
        value={radius}
        onChange={(e) => setRadius(e.target.value)}
        onBlur={() => void updateZone(zone.id, { radiusKm: num(radius) })}
      />
      <Switch
        aria-label={t("settings.active", "Active")}
        checked={zone.isActive !== false}
        onCheckedChange={(isActive) => void updateZone(zone.id, { isActive })}
      />
      <Button
        variant="ghost"
        size="icon"
        aria-label={t("common.delete", "Delete")}
        onClick={() => void removeZone(zone.id)}
      >
        <Trash2 aria-hidden="true" />
      </Button>
    </div>
  );
}

export function ZonesList() {
  const { t } = useTranslation();
  const zones = useBusinessStore((s) => s.zones);
  const addZone = useBusinessStore((s) => s.addZone);
  const [name, setName] = useState("");
  return (
    <div>
      <div className="mb-2 text-sm font-medium">{t("settings.bp_zones", "Delivery zones")}</div>
      <div className="divide-y">
        {zones.map((zone) => (
          <ZoneRow key={zone.id} zone={zone} />
        ))}
      </div>
      <div className="flex gap-2 pt-2">
        <Input
          value={name}
          placeholder={t("settings.bp_zone_name", "Zone name")}
          aria-label={t("settings.bp_zone_name", "Zone name")}
          data-testid="zone-new-name"
          onChange={(e) => setName(e.target.value)}
        />
        <Button
          variant="outline"
          disabled={!name.trim()}
          data-testid="zone-add"
          onClick={() => {
            void addZone({ name: name.trim(), isActive: true });
            setName("");
          }}
        >
          {t("settings.bp_add", "Add")}
        </Button>
      </div>
    </div>
  );
}

function SpecialDayRow({ day }: { day: SpecialDay }) {
  const { t } = useTranslation();
  const saveSpecialDay = useBusinessStore((s) => s.saveSpecialDay);
  const removeSpecialDay = useBusinessStore((s) => s.removeSpecialDay);
  const [reason, setReason] = useState(String(day.reason ?? ""));
  const fields = {
    date: String(day.date),
    isClosed: day.isClosed === true,
    opensAt: String(day.opensAt ?? ""),
    closesAt: String(day.closesAt ?? ""),
    reason: String(day.reason ?? ""),
  };
  const save = (patch: Partial<typeof fields>) => void saveSpecialDay({ ...fields, ...patch });
  return (
    <div className="flex flex-wrap items-center gap-2 py-2" data-testid="special-day-row">
      <span className="w-28 font-mono text-sm">{fields.date}</span>
      <Checkbox
        label={t("settings.bp_closed", "Closed")}
        checked={fields.isClosed}
        onCheckedChange={(on) => save({ isClosed: on === true })}
      />
      {!fields.isClosed ? (
        <>
          <TimePicker value={fields.opensAt || "09:00"} onChange={(opensAt) => save({ opensAt })} />
          <TimePicker
            value={fields.closesAt || "17:00"}
            onChange={(closesAt) => save({ closesAt })}
          />
        </>
      ) : null}
      <Input
        className="w-48"
        aria-label={t("settings.bp_reason", "Reason")}
        value={reason}
        onChange={(e) => setReason(e.target.value)}
        onBlur={() => reason !== fields.reason && save({ reason })}
      />
      <Button
        variant="ghost"
        size="icon"
        aria-label={t("common.delete", "Delete")}
        onClick={() => void removeSpecialDay(day.id)}
      >
        <Trash2 aria-hidden="true" />
      </Button>
    </div>
  );
}

export function SpecialDaysList() {
  const { t } = useTranslation();
  const days = useBusinessStore((s) => s.specialDays);
  const saveSpecialDay = useBusinessStore((s) => s.saveSpecialDay);
  const [date, setDate] = useState("");
  const [reason, setReason] = useState("");
  return (
    <div>
      <div className="mb-2 text-sm font-medium">
        {t("settings.bp_special_days", "Holidays and special hours")}
      </div>
      <div className="divide-y">
        {days.map((day) => (
          <SpecialDayRow key={`${day.id}-${day.updated}`} day={day} />
        ))}
      </div>
      <div className="flex flex-wrap gap-2 pt-2">
        <Input
          type="date"
          className="w-44"
          aria-label={t("settings.bp_date", "Date")}
          data-testid="special-day-date"
          value={date}
          onChange={(e) => setDate(e.target.value)}
        />
        <Input
          className="w-56"
          placeholder={t("settings.bp_reason", "Reason")}
          aria-label={t("settings.bp_reason", "Reason")}
          data-testid="special-day-reason"
          value={reason}
          onChange={(e) => setReason(e.target.value)}
        />
        <Button
          variant="outline"
          disabled={!date}
          data-testid="special-day-add"
          onClick={() => {
            void saveSpecialDay({ date, isClosed: true, reason });
            setDate("");
            setReason("");
          }}
        >
          {t("settings.bp_add", "Add")}
        </Button>
      </div>
    </div>
  );
}
