import { format } from "date-fns";
import { X } from "lucide-react";
import type { DateRange } from "../format/dateRanges";
import type { Translate } from "../i18n/translation";
import {
  Button,
  DateRangePicker,
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  Field,
  Input,
  SearchableSelect,
  TimePicker,
} from "../ui";
import { methodOptions } from "./methodOptions";

export interface ReportFilterState {
  range: DateRange | undefined;
  fromTime: string;
  toTime: string;
  methods: string[];
  registerId: string;
  userName: string;
  /** As typed; null until the manager types one, when it is the shifts' float. */
  opening: string | null;
  closing: string;
}

export function ReportFilterBar({
  value,
  onChange,
  registers,
  users,
  canEditOpening,
  openingFloat,
  t,
}: {
  value: ReportFilterState;
  onChange: (next: Partial<ReportFilterState>) => void;
  registers: { value: string; label: string }[];
  users: { value: string; label: string }[];
  canEditOpening: boolean;
  /** The float the range's shifts opened with, shown until another opening is typed. */
  openingFloat: number;
  t: Translate;
}) {
  const options = methodOptions(t);
  const methodsText =
    value.methods.length === 0
      ? t("orders.filters.all_methods", "All Methods")
      : value.methods.length === 1
        ? (options.find((o) => o.value === value.methods[0])?.label ?? value.methods[0])
        : t("reports.methods_selected", "{{count}} methods", { count: value.methods.length });
  const rangeText = value.range?.from
    ? [value.range.from, value.range.to]
        .filter((d): d is Date => Boolean(d))
        .map((d) => format(d, "dd/MM/yyyy"))
        .join(" - ")
    : t("reports.all_dates", "All dates");
  const toggle = (id: string) =>
    onChange({
      methods: value.methods.includes(id)
        ? value.methods.filter((m) => m !== id)
        : [...value.methods, id],
    });
  return (
    <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4" data-testid="report-filters">
      <Field label={t("reports.date_range", "Date Range")}>
        <div className="flex gap-1">
          <DateRangePicker
            value={value.range}
            onChange={(range) => onChange({ range })}
            placeholder={rangeText}
            className="flex-1"
          />
          <Button
            variant="ghost"
            size="icon"
            title="Clear Date"
            onClick={() => onChange({ range: undefined })}
          >
            <X />
          </Button>
        </div>
      </Field>
      <Field label={t("orders.filters.payment_method", "Payment Method")}>
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="outline" className="justify-start" data-testid="methods-filter">
              {methodsText}
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="start">
            <DropdownMenuItem onSelect={() => onChange({ methods: [] })}>
              {t("orders.filters.all_methods", "All Methods")}
            </DropdownMenuItem>
            {options.map((o) => (
              <DropdownMenuCheckboxItem
                key={o.value}
                checked={value.methods.includes(o.value)}
                onCheckedChange={() => toggle(o.value)}
                onSelect={(e) => e.preventDefault()}
              >
                {o.label}
              </DropdownMenuCheckboxItem>
            ))}
          </DropdownMenuContent>
        </DropdownMenu>
      </Field>
      <Field label={t("reports.cash_register", "Cash Register")}>
        <SearchableSelect
          value={value.registerId}
          onValueChange={(registerId) => onChange({ registerId })}
          options={[
            { value: "", label: t("reports.all_registers", "All Registers") },
            ...registers,
          ]}
          ariaLabel={t("reports.cash_register", "Cash Register")}
        />
      </Field>
      <Field label={t("reports.user", "User")}>
        <SearchableSelect
          value={value.userName}
          onValueChange={(userName) => onChange({ userName })}
          options={[{ value: "", label: t("reports.all_users", "All Users") }, ...users]}
          ariaLabel={t("reports.user", "User")}
        />
      </Field>
      <Field label={t("reports.from_time", "From Time")}>
        <TimePicker value={value.fromTime} onChange={(fromTime) => onChange({ fromTime })} />
      </Field>
      <Field label={t("reports.to_time", "To Time")}>
        <TimePicker value={value.toTime} onChange={(toTime) => onChange({ toTime })} />
      </Field>
      <Field label={t("reports.opening_cash", "Opening Cash")}>
        <Input
          inputMode="decimal"
          placeholder="0.00"
          value={value.opening ?? String(openingFloat)}
          disabled={!canEditOpening}
          onChange={(e) => onChange({ opening: e.target.value })}
          data-testid="opening-cash"
        />
      </Field>
      <Field label={t("reports.closing_cash", "Closing Cash")}>
        <Input
          inputMode="decimal"
          placeholder="0.00"
          value={value.closing}
          onChange={(e) => onChange({ closing: e.target.value })}
          data-testid="closing-cash"
        />
      </Field>
    </div>
  );
}
