import { Loader2, Plus, Trash2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "../../i18n/translation";
import { Button, Checkbox, Field, Input, Select, Switch, TimePicker } from "../../ui";
import { mergeBusinessProfile, type DaySchedule } from "../mergeBusinessProfile";
import { SettingRow } from "../settingRows";
import { useSettingsStore } from "../useSettingsStore";
import { BlurField, Collapsible, PendingBadge } from "./businessFields";
import {
  applyMondayToAll,
  DAY_NAMES,
  optionalNumber,
  SOCIAL_PLATFORMS,
  SYNCED_PLATFORMS,
  WEEK_ORDER,
  withDay,
  withOtherPlatform,
  withSocialLink,
} from "./businessEdits";

const NO_PRICE = "__none__";

export function ProfileCard() {
  const { t } = useTranslation();
  const info = useSettingsStore((s) => s.restaurantInfo);
  const profile = useSettingsStore((s) => s.businessProfile);
  const updateRestaurantInfo = useSettingsStore((s) => s.updateRestaurantInfo);
  const updateBusinessProfile = useSettingsStore((s) => s.updateBusinessProfile);
  const [preview, setPreview] = useState(info.logoUrl);
  const [uploading, setUploading] = useState(false);
  const fileRef = useRef<HTMLInputElement>(null);
  useEffect(() => setPreview(info.logoUrl), [info.logoUrl]);

  const chooseLogo = async (file: File | undefined) => {
    if (!file) return;
    const reader = new FileReader();
    reader.onload = () => setPreview(String(reader.result));
    reader.readAsDataURL(file);
    setUploading(true);
    await updateRestaurantInfo({ logoUrl: file });
    setUploading(false);
    // A refused logo leaves the stored one; show what the store holds.
    setPreview(useSettingsStore.getState().restaurantInfo.logoUrl);
  };
  const removeLogo = async () => {
    setPreview("");
    await updateRestaurantInfo({ logoUrl: "" });
    if (fileRef.current) fileRef.current.value = "";
  };

  return (
    <Collapsible
      title={t("settings.bp_profile", "Business Profile")}
      description={t("settings.bp_profile_desc", "Who you are and where to find you.")}
      testId="card-profile"
    >
      <div className="flex items-center gap-4">
        <button
          type="button"
          className="relative flex size-24 items-center justify-center overflow-hidden rounded-xl border bg-muted"
          onClick={() => fileRef.current?.click()}
          aria-label={t("settings.upload_logo", "Upload Logo")}
        >
          {preview ? (
            <img
              src={preview}
              alt={t("settings.business_logo", "Logo")}
              className="size-full object-contain"
            />
          ) : (
            <Plus className="size-6 text-muted-foreground" aria-hidden="true" />
          )}
          {uploading ? (
            <span className="absolute inset-0 flex items-center justify-center bg-background/70">
              <Loader2 className="size-6 animate-spin" aria-hidden="true" />
            </span>
          ) : null}
        </button>
        <input
          ref={fileRef}
          type="file"
          accept="image/*"
          className="hidden"
          data-testid="logo-file"
          onChange={(e) => void chooseLogo(e.target.files?.[0])}
        />
        {preview ? (
          <Button variant="outline" size="sm" onClick={() => void removeLogo()}>
            {t("settings.remove_logo", "Remove Logo")}
          </Button>
        ) : null}
      </div>
      <div className="grid gap-3 md:grid-cols-2">
        <BlurField
          label={t("settings.restaurant_name", "Restaurant Name")}
          stored={info.name}
          testId="restaurant-name"
          onCommit={(name) => void updateRestaurantInfo({ name })}
        />
        <BlurField
          label={t("settings.phone_number", "Phone Number")}
          stored={info.phone}
          dir="ltr"
          onCommit={(phone) => void updateRestaurantInfo({ phone })}
        />
        <BlurField
          label={t("settings.email", "Email")}
          stored={info.email}
          type="email"
          onCommit={(email) => void updateRestaurantInfo({ email })}
        />
        <BlurField
          label={t("settings.address", "Address")}
          stored={info.address}
          onCommit={(address) => void updateRestaurantInfo({ address })}
        />
        <BlurField
          label={t("settings.bp_city", "City")}
          stored={profile.city}
          onCommit={(city) => void updateBusinessProfile({ city })}
        />
        <BlurField
          label={t("settings.bp_tagline", "Tagline")}
          stored={profile.tagline}
          onCommit={(tagline) => void updateBusinessProfile({ tagline })}
        />
        <BlurField
          label={t("settings.bp_maps_url", "Google Maps link")}
          stored={profile.googleMapsUrl}
          pending
          onCommit={(googleMapsUrl) => void updateBusinessProfile({ googleMapsUrl })}
        />
        <div className="grid grid-cols-2 gap-2">
          <BlurField
            label={t("settings.bp_latitude", "Latitude")}
            stored={profile.latitude}
            pending
            onCommit={(latitude) => void updateBusinessProfile({ latitude })}
          />
          <BlurField
            label={t("settings.bp_longitude", "Longitude")}
            stored={profile.longitude}
            pending
            onCommit={(longitude) => void updateBusinessProfile({ longitude })}
          />
        </div>
        <Field
          label={
            <span className="inline-flex items-center gap-2">
              {t("settings.bp_price_range", "Price range")}
              <PendingBadge />
            </span>
          }
        >
          <Select
            value={profile.priceRange || NO_PRICE}
            placeholder={t("settings.bp_price_range_ph", "Choose a price range")}
            onValueChange={(v) =>
              void updateBusinessProfile({ priceRange: v === NO_PRICE ? "" : v })
            }
            options={[
              { value: NO_PRICE, label: "—" },
              { value: "$", label: "$ — Budget" },
              { value: "$$", label: "$$ — Moderate" },
              { value: "$$$", label: "$$$ — Upscale" },
              { value: "$$$$", label: "$$$$ — Fine dining" },
            ]}
          />
        </Field>
      </div>
      <BlurField
        label={t("settings.bp_description", "Business description")}
        stored={profile.description}
        multiline
        pending
        onCommit={(description) => void updateBusinessProfile({ description })}
      />
    </Collapsible>
  );
}

function DayRow({
  index,
  day,
  onChange,
}: {
  index: number;
  day: DaySchedule;
  onChange: (d: DaySchedule) => void;
}) {
  const { t } = useTranslation();
  const name = DAY_NAMES[index];
  const setRange = (i: number, side: "open" | "close", value: string) =>
    onChange({ ...day, ranges: day.ranges.map((r, j) => (j === i ? { ...r, [side]: value } : r)) });
  return (
    <div className="flex flex-wrap items-center gap-3 py-2" data-testid={`day-${name}`}>
      <span className="w-28 font-medium">{t(`settings.day_${name}`, name)}</span>
      <Switch
        aria-label={t(`settings.day_${name}`, name)}
        checked={!day.closed}
        onCheckedChange={(open) => onChange({ ...day, closed: !open })}
      />
      {!day.closed ? (
        <Checkbox
          label={t("settings.bp_24h", "Open 24h")}
          checked={day.is24h}
          onCheckedChange={(on) => onChange({ ...day, is24h: on === true })}
        />
      ) : null}
      {!day.closed && !day.is24h ? (
        <div className="flex flex-wrap items-center gap-2">
          {day.ranges.map((range, i) => (
            <span key={i} className="flex items-center gap-1">
              <TimePicker value={range.open} onChange={(v) => setRange(i, "open", v)} />
              <span>–</span>
              <TimePicker value={range.close} onChange={(v) => setRange(i, "close", v)} />
              {day.ranges.length > 1 ? (
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={t("common.remove", "Remove")}
                  onClick={() => onChange({ ...day, ranges: day.ranges.filter((_, j) => j !== i) })}
                >
                  <Trash2 aria-hidden="true" />
                </Button>
              ) : null}
            </span>
          ))}
          <Button
            variant="outline"
            size="sm"
            onClick={() =>
              onChange({ ...day, ranges: [...day.ranges, { open: "18:00", close: "23:00" }] })
            }
          >
            {t("settings.bp_add_range", "Add a shift")}
          </Button>
        </div>
      ) : null}
    </div>
  );
}

export function HoursCard({ specialDays }: { specialDays: React.ReactNode }) {
  const { t } = useTranslation();
  const profile = useSettingsStore((s) => s.businessProfile);
  const updateBusinessProfile = useSettingsStore((s) => s.updateBusinessProfile);
  const hours = mergeBusinessProfile(profile).hours;
  const active = hours.activeSchedule;
  const week = hours[active];
  return (
    <Collapsible
      title={t("settings.bp_hours", "Opening Hours")}
      description={t("settings.bp_hours_desc", "When guests can order and visit.")}
      testId="card-hours"
    >
      <div className="flex flex-wrap items-center gap-3">
        <span className="text-sm font-medium">
          {t("settings.bp_active_schedule", "Active schedule")}
        </span>
        {(["regular", "ramadan"] as const).map((schedule) => (
          <Button
            key={schedule}
            size="sm"
            variant={active === schedule ? "default" : "outline"}
            aria-pressed={active === schedule}
            onClick={() =>
              void updateBusinessProfile({ hours: { ...hours, activeSchedule: schedule } })
            }
          >
            {schedule === "regular"
              ? t("settings.bp_schedule_regular", "Regular")
              : t("settings.bp_schedule_ramadan", "Ramadan")}
          </Button>
        ))}
        <Button
          size="sm"
          variant="outline"
          onClick={() =>
            void updateBusinessProfile({ hours: { ...hours, [active]: applyMondayToAll(week) } })
          }
        >
          {t("settings.bp_apply_all", "Apply Monday to all days")}
        </Button>
      </div>
      <div className="divide-y">
        {WEEK_ORDER.map((index) => (
          <DayRow
            key={index}
            index={index}
            day={week[index]}
            onChange={(day) => void updateBusinessProfile({ hours: withDay(hours, index, day) })}
          />
        ))}
      </div>
      {specialDays}
    </Collapsible>
  );
}

export function OnlineCard() {
  const { t } = useTranslation();
  const profile = useSettingsStore((s) => s.businessProfile);
  const updateBusinessProfile = useSettingsStore((s) => s.updateBusinessProfile);
  return (
    <Collapsible
      title={t("settings.bp_online", "Online Presence")}
      description={t("settings.bp_online_desc", "Your website and booking links.")}
    >
      <div className="grid gap-3 md:grid-cols-3">
        <BlurField
          label={t("settings.bp_website", "Website")}
          stored={profile.website}
          pending
          onCommit={(website) => void updateBusinessProfile({ website })}
        />
        <BlurField
          label={t("settings.bp_ordering_url", "Online ordering link")}
          stored={profile.onlineOrderingUrl}
          pending
          onCommit={(onlineOrderingUrl) => void updateBusinessProfile({ onlineOrderingUrl })}
        />
        <BlurField
          label={t("settings.bp_reservation_url", "Reservation link")}
          stored={profile.reservationUrl}
          pending
          onCommit={(reservationUrl) => void updateBusinessProfile({ reservationUrl })}
        />
      </div>
      <SettingRow
        title={
          <span className="inline-flex items-center gap-2">
            {t("settings.bp_show_online", "Show online information to customers")}
            <PendingBadge />
          </span>
        }
        description={t(
          "settings.bp_show_online_desc",
          "Display this information on receipts and customer displays.",
        )}
        control={
          <Switch
            aria-label={t("settings.bp_show_online", "Show online information to customers")}
            checked={profile.showOnlineInfo !== false}
            onCheckedChange={(showOnlineInfo) => void updateBusinessProfile({ showOnlineInfo })}
          />
        }
      />
    </Collapsible>
  );
}

export function SocialCard() {
  const { t } = useTranslation();
  const links = useSettingsStore((s) => s.businessProfile.socialLinks);
  const updateBusinessProfile = useSettingsStore((s) => s.updateBusinessProfile);
  const [other, setOther] = useState("");
  const fixed = new Set(SOCIAL_PLATFORMS.map(([p]) => p));
  const extra = [...new Set(links.map((l) => l.platform).filter((p) => !fixed.has(p)))];
  const urlOf = (platform: string) => links.find((l) => l.platform === platform)?.url ?? "";
  const setLink = (platform: string, url: string) =>
    void updateBusinessProfile({ socialLinks: withSocialLink(links, platform, url) });
  return (
    <Collapsible
      title={t("settings.bp_social", "Social Media")}
      description={t("settings.bp_social_desc", "Links to your social pages.")}
      testId="card-social"
    >
      <div className="grid gap-3 md:grid-cols-2">
        {[...SOCIAL_PLATFORMS, ...extra.map((p) => [p, p, "https://"] as const)].map(
          ([platform, label, placeholder]) => (
            <BlurField
              key={platform}
              label={label}
              stored={urlOf(platform)}
              placeholder={placeholder}
              pending={!SYNCED_PLATFORMS.has(platform)}
              testId={`social-${platform}`}
              onCommit={(url) => setLink(platform, url)}
            />
          ),
        )}
      </div>
      <div className="flex gap-2">
        <Input
          value={other}
          placeholder={t("settings.bp_other_platform", "Other platform")}
          aria-label={t("settings.bp_other_platform", "Other platform")}
          data-testid="social-other"
          onChange={(e) => setOther(e.target.value)}
        />
        <Button
          variant="outline"
          disabled={!other.trim()}
          onClick={() => {
            void updateBusinessProfile({ socialLinks: withOtherPlatform(links, other) });
            setOther("");
          }}
        >
          {t("settings.bp_add", "Add")}
        </Button>
      </div>
    </Collapsible>
  );
}

export function DeliveryCard({ zones }: { zones: React.ReactNode }) {
  const { t } = useTranslation();
  const profile = useSettingsStore((s) => s.businessProfile);
  const updateBusinessProfile = useSettingsStore((s) => s.updateBusinessProfile);
  const { service, delivery } = profile;
  const setService = (patch: Partial<typeof service>) =>
    void updateBusinessProfile({ service: { ...service, ...patch } });
  const setDelivery = (patch: Partial<typeof delivery>) =>
    void updateBusinessProfile({ delivery: { ...delivery, ...patch } });
  const numberField = (
    key: "radiusKm" | "minOrderAmount" | "deliveryFee",
    labelKey: string,
    label: string,
  ) => (
    <BlurField
      label={t(labelKey, label)}
      stored={delivery[key] ?? null}
      type="number"
      onCommit={(text) => setDelivery({ [key]: optionalNumber(text) })}
    />
  );
  const methods = (delivery.paymentMethods ?? []) as string[];
  return (
    <Collapsible
      title={t("settings.bp_delivery", "Delivery & Service Information")}
      description={t("settings.bp_delivery_desc", "How guests can be served.")}
      testId="card-delivery"
    >
      <div className="grid gap-2 md:grid-cols-2">
        {(
          [
            ["dineIn", "settings.bp_dine_in", "Dine-in", true],
            ["delivery", "settings.bp_delivery_opt", "Delivery", false],
            ["pickup", "settings.bp_pickup", "Pickup", false],
            ["reservation", "settings.bp_reservation", "Reservations", false],
          ] as const
        ).map(([member, key, label, pending]) => (
          <SettingRow
            key={member}
            title={
              <span className="inline-flex items-center gap-2">
                {t(key, label)}
                {pending ? <PendingBadge /> : null}
              </span>
            }
            control={
              <Switch
                aria-label={t(key, label)}
                checked={service[member]}
                onCheckedChange={(on) => setService({ [member]: on })}
              />
            }
          />
        ))}
      </div>
      <div className="grid gap-3 md:grid-cols-3">
        {numberField("radiusKm", "settings.bp_radius", "Delivery radius (km)")}
        {numberField("minOrderAmount", "settings.bp_min_order", "Minimum order")}
        {numberField("deliveryFee", "settings.bp_delivery_fee", "Delivery fee")}
      </div>
      <BlurField
        label={t("settings.bp_delivery_instructions", "Delivery instructions")}
        stored={delivery.instructions}
        multiline
        pending
        onCommit={(instructions) => setDelivery({ instructions })}
      />
      <Field label={t("settings.bp_payment_methods", "Accepted payment methods")}>
        <div className="flex flex-wrap gap-4">
          {["cash", "card_on_delivery", "card_online"].map((method) => (
            <Checkbox
              key={method}
              label={method.replace(/_/g, " ")}
              checked={methods.includes(method)}
              onCheckedChange={(on) =>
                setDelivery({
                  paymentMethods: on ? [...methods, method] : methods.filter((m) => m !== method),
                })
              }
            />
          ))}
        </div>
      </Field>
      {zones}
    </Collapsible>
  );
}
