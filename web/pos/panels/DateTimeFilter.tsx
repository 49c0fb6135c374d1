import { DatePicker, Button, SearchableSelect } from "../../ui";
import { useTranslation } from "../../i18n/translation";
import { TIME_OPTIONS } from "../orders/dayWindow";

export interface DateTimeFilterProps {
  date: Date;
  from: string;
  to: string;
  onDate(date: Date): void;
  onFrom(time: string): void;
  onTo(time: string): void;
  onToday(): void;
  isDefault: boolean;
}

/** A day and an optional time span within it, for the till's kiosk and online lists. */
export function DateTimeFilter(props: DateTimeFilterProps) {
  const { t } = useTranslation();
  const options = TIME_OPTIONS.map((o) => ({ value: o.value, label: o.label }));
  return (
    <div className="flex flex-wrap items-center gap-2" data-testid="date-time-filter">
      <span className="text-sm font-medium">{t("orders.filter.title", "Filter")}</span>
      <DatePicker value={props.date} onChange={(d) => d && props.onDate(d)} />
      <SearchableSelect
        value={props.from}
        onValueChange={props.onFrom}
        options={options}
        placeholder={t("orders.filter.from", "From")}
        clearable
        size="sm"
      />
      <SearchableSelect
        value={props.to}
        onValueChange={props.onTo}
        options={options}
        placeholder={t("orders.filter.to", "To")}
        clearable
        size="sm"
      />
      <Button variant="outline" size="sm" disabled={props.isDefault} onClick={props.onToday}>
        {t("orders.filter.today", "Today")}
      </Button>
    </div>
  );
}

/** The filter's state: a day (today by default) and two optional times. */
export interface DayFilter {
  date: Date;
  from: string;
  to: string;
}

export function todayFilter(): DayFilter {
  return { date: new Date(), from: "", to: "" };
}

export function isTodayFilter(f: DayFilter): boolean {
  return !f.from && !f.to && f.date.toDateString() === new Date().toDateString();
}

/** The filter bound to one `DayFilter` state. */
export function DayFilterBar({
  filter,
  onChange,
}: {
  filter: DayFilter;
  onChange(update: (f: DayFilter) => DayFilter): void;
}) {
  return (
    <DateTimeFilter
      date={filter.date}
      from={filter.from}
      to={filter.to}
      onDate={(date) => onChange((f) => ({ ...f, date }))}
      onFrom={(from) => onChange((f) => ({ ...f, from }))}
      onTo={(to) => onChange((f) => ({ ...f, to }))}
      onToday={() => onChange(() => todayFilter())}
      isDefault={isTodayFilter(filter)}
    />
  );
}

/** The last of each id, in first-seen order: a realtime event may list a row twice. */
export function uniqueById<T extends { id: string }>(rows: readonly T[]): T[] {
  const seen = new Map<string, T>();
  for (const r of rows) seen.set(r.id, r);
  return [...seen.values()];
}
