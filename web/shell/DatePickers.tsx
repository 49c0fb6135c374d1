import * as Popover from "@radix-ui/react-popover";
import { isSameDay, startOfDay, subDays } from "date-fns";
import { CalendarDays, ChevronDown, Clock } from "lucide-react";
import { useState } from "react";
import { DayPicker } from "react-day-picker";
import "react-day-picker/style.css";
import { cn } from "./cn";
import { dateLocale, fmtDate } from "./dateLocale";
import { activePreset, datePresets, PRESET_LABELS, type DateRange } from "./dateRanges";
import { isRightToLeft, useTranslation } from "./i18n";
import "./pickers.css";

type Align = "start" | "center" | "end";

export function DatePicker({
  value,
  onChange,
  placeholder,
  align = "start",
  className,
  clearable = false,
}: {
  value?: Date;
  onChange: (date: Date | undefined) => void;
  placeholder?: string;
  align?: Align;
  className?: string;
  clearable?: boolean;
}) {
  const { t, language } = useTranslation();
  const [open, setOpen] = useState(false);
  const choose = (date: Date | undefined) => {
    onChange(date);
    setOpen(false);
  };
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger className={cn("picker-trigger picker-date", className)}>
        <CalendarDays size={16} aria-hidden="true" />
        <span className={value ? "picker-value" : "picker-placeholder"}>
          {value
            ? fmtDate(value, "PP", language)
            : (placeholder ?? t("inventory.recv.pick_date", "Pick a date"))}
        </span>
        <ChevronDown size={16} aria-hidden="true" />
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align={align}
          sideOffset={4}
          className="picker-popover"
          dir={isRightToLeft(language) ? "rtl" : "ltr"}
        >
          <div className="picker-quick">
            <button
              type="button"
              className="picker-chip"
              onClick={() => choose(startOfDay(new Date()))}
            >
              {t("inventory.range.today", "Today")}
            </button>
            <button
              type="button"
              className="picker-chip"
              onClick={() => choose(startOfDay(subDays(new Date(), 1)))}
            >
              {t("inventory.range.yesterday", "Yesterday")}
            </button>
            {clearable ? (
              <button type="button" className="picker-chip" onClick={() => choose(undefined)}>
                {t("inventory.recv.clear", "Clear")}
              </button>
            ) : null}
          </div>
          <DayPicker
            mode="single"
            selected={value}
            defaultMonth={value}
            locale={dateLocale(language)}
            onSelect={(date) => choose(date)}
          />
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

/** The trigger's text: the active preset, else the range's days, else the placeholder. */
export function rangeLabel(
  value: DateRange | undefined,
  language: string,
  t: (key: string, fallback?: string) => string,
  placeholder?: string,
  now: Date = new Date(),
): string {
  const preset = activePreset(value, now);
  if (preset) return t(`inventory.range.${preset}`, PRESET_LABELS[preset]);
  if (value?.from) {
    const from = fmtDate(value.from, "MMM d", language);
    return value.to && !isSameDay(value.from, value.to)
      ? `${from} – ${fmtDate(value.to, "MMM d", language)}`
      : from;
  }
  return placeholder ?? t("inventory.range.pick", "Pick dates");
}

export function DateRangePicker({
  value,
  onChange,
  align = "start",
  className,
  clearable = false,
  placeholder,
}: {
  value?: DateRange;
  onChange: (range: DateRange | undefined) => void;
  align?: Align;
  className?: string;
  clearable?: boolean;
  placeholder?: string;
}) {
  const { t, language } = useTranslation();
  const [open, setOpen] = useState(false);
  const active = activePreset(value);
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger className={cn("picker-trigger picker-date", className)}>
        <CalendarDays size={16} aria-hidden="true" />
        <span className="picker-value">{rangeLabel(value, language, t, placeholder)}</span>
        <ChevronDown size={16} aria-hidden="true" />
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align={align}
          sideOffset={4}
          className="picker-popover picker-range"
          dir={isRightToLeft(language) ? "rtl" : "ltr"}
        >
          <div className="picker-presets">
            <div className="picker-group picker-wide-only">
              {t("inventory.range.custom", "Custom Range")}
            </div>
            {datePresets().map(({ key, range }) => (
              <button
                key={key}
                type="button"
                className={cn("picker-chip", key === active && "picker-chip-active")}
                onClick={() => {
                  onChange(range);
                  setOpen(false);
                }}
              >
                {t(`inventory.range.${key}`, PRESET_LABELS[key])}
              </button>
            ))}
            {clearable && value?.from ? (
              <button
                type="button"
                className="picker-chip picker-chip-danger"
                onClick={() => {
                  onChange(undefined);
                  setOpen(false);
                }}
              >
                {t("inventory.range.clear", "Clear")}
              </button>
            ) : null}
          </div>
          <DayPicker
            mode="range"
            selected={value?.from ? { from: value.from, to: value.to } : undefined}
            defaultMonth={value?.from}
            locale={dateLocale(language)}
            onSelect={(range) => onChange(range ? { from: range.from, to: range.to } : undefined)}
          />
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

const two = (n: number) => String(n).padStart(2, "0");
const HOURS = Array.from({ length: 24 }, (_, i) => two(i));
const MINUTES = Array.from({ length: 60 }, (_, i) => two(i));

export function TimePicker({
  value,
  onChange,
  className,
}: {
  value?: string;
  onChange: (time: string) => void;
  className?: string;
}) {
  const [hour, minute] = (value || "00:00").split(":");
  return (
    <Popover.Root>
      <Popover.Trigger className={cn("picker-trigger picker-time", className)}>
        <Clock size={16} aria-hidden="true" />
        <span>{`${hour}:${minute}`}</span>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content sideOffset={4} className="picker-popover picker-time-columns">
          {[
            {
              title: "Hours",
              items: HOURS,
              current: hour,
              pick: (h: string) => onChange(`${h}:${minute}`),
            },
            {
              title: "Mins",
              items: MINUTES,
              current: minute,
              pick: (m: string) => onChange(`${hour}:${m}`),
            },
          ].map(({ title, items, current, pick }) => (
            <div key={title} className="picker-time-column" role="listbox" aria-label={title}>
              <div className="picker-group">{title}</div>
              {items.map((item) => (
                <button
                  key={item}
                  type="button"
                  role="option"
                  aria-selected={item === current}
                  className={cn("picker-chip", item === current && "picker-chip-active")}
                  onClick={() => pick(item)}
                >
                  {item}
                </button>
              ))}
            </div>
          ))}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
