import * as Popover from "@radix-ui/react-popover";
import { isSameDay, startOfDay, subDays } from "date-fns";
import { CalendarDays, ChevronDown, Clock } from "lucide-react";
import { useState, type ReactNode } from "react";
import { DayPicker } from "react-day-picker";
import "react-day-picker/style.css";
import { dateLocale, fmtDate } from "../format/dateLocale";
import { activePreset, datePresets, PRESET_LABELS, type DateRange } from "../format/dateRanges";
import { isRightToLeft, useTranslation } from "../i18n/translation";
import { cn } from "./cn";
import { controlFrame } from "./Input";
import { chip, popoverPanel } from "./pickerStyles";

// The calendar's own style sheet, coloured by the theme through its variables.
const calendarPanel = cn(
  popoverPanel,
  "p-2 [--rdp-accent-background-color:rgb(var(--brand-soft))] [--rdp-accent-color:rgb(var(--brand))]",
);
const trigger = cn(
  controlFrame,
  "inline-flex h-10 items-center gap-2 text-start text-sm [&_svg]:size-4 [&_svg]:shrink-0",
);

type PickerProps = {
  placeholder?: string;
  align?: "start" | "center" | "end";
  className?: string;
  clearable?: boolean;
};

function CalendarTrigger({
  className,
  muted = false,
  children,
}: {
  className?: string;
  muted?: boolean;
  children: ReactNode;
}) {
  return (
    <Popover.Trigger className={cn(trigger, className)}>
      <CalendarDays aria-hidden="true" />
      <span className={cn("flex-1 truncate", muted && "text-muted-foreground")}>{children}</span>
      <ChevronDown className="opacity-60" aria-hidden="true" />
    </Popover.Trigger>
  );
}

export function DatePicker({
  value,
  onChange,
  placeholder,
  align = "start",
  className,
  clearable = false,
}: PickerProps & { value?: Date; onChange: (date: Date | undefined) => void }) {
  const { t, language } = useTranslation();
  const [open, setOpen] = useState(false);
  const choose = (date: Date | undefined) => {
    onChange(date);
    setOpen(false);
  };
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <CalendarTrigger className={className} muted={!value}>
        {value
          ? fmtDate(value, "PP", language)
          : (placeholder ?? t("inventory.recv.pick_date", "Pick a date"))}
      </CalendarTrigger>
      <Popover.Portal>
        <Popover.Content
          align={align}
          sideOffset={4}
          className={calendarPanel}
          dir={isRightToLeft(language) ? "rtl" : "ltr"}
        >
          <div className="flex flex-wrap gap-1 p-1">
            <button type="button" className={chip} onClick={() => choose(startOfDay(new Date()))}>
              {t("inventory.range.today", "Today")}
            </button>
            <button
              type="button"
              className={chip}
              onClick={() => choose(startOfDay(subDays(new Date(), 1)))}
            >
              {t("inventory.range.yesterday", "Yesterday")}
            </button>
            {clearable ? (
              <button type="button" className={chip} onClick={() => choose(undefined)}>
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
}: PickerProps & { value?: DateRange; onChange: (range: DateRange | undefined) => void }) {
  const { t, language } = useTranslation();
  const [open, setOpen] = useState(false);
  const active = activePreset(value);
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <CalendarTrigger className={className}>
        {rangeLabel(value, language, t, placeholder)}
      </CalendarTrigger>
      <Popover.Portal>
        <Popover.Content
          align={align}
          sideOffset={4}
          className={cn(calendarPanel, "flex flex-col sm:flex-row")}
          dir={isRightToLeft(language) ? "rtl" : "ltr"}
        >
          <div className="flex flex-wrap gap-1 p-1 sm:flex-col sm:flex-nowrap">
            <div className="hidden px-2 pb-0.5 pt-1.5 text-xs font-semibold text-muted-foreground sm:block">
              {t("inventory.range.custom", "Custom Range")}
            </div>
            {datePresets().map(({ key, range }) => (
              <button
                key={key}
                type="button"
                className={chip}
                data-active={key === active}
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
                className={cn(chip, "border-destructive/30 text-destructive")}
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
      <Popover.Trigger className={cn(trigger, "w-auto", className)}>
        <Clock aria-hidden="true" />
        <span>{`${hour}:${minute}`}</span>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content sideOffset={4} className={cn(popoverPanel, "flex gap-1 p-1")}>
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
            <div
              key={title}
              className="flex h-60 w-16 flex-col gap-0.5 overflow-y-auto"
              role="listbox"
              aria-label={title}
            >
              <div className="px-2 pb-0.5 pt-1.5 text-xs font-semibold text-muted-foreground">
                {title}
              </div>
              {items.map((item) => (
                <button
                  key={item}
                  type="button"
                  role="option"
                  aria-selected={item === current}
                  className={cn(chip, "text-center tabular-nums")}
                  data-active={item === current}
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
