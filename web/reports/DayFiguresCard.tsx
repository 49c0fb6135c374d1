import type { Translate } from "../i18n/translation";
import { cn, TitledCard } from "../ui";
import {
  DAY_SECTIONS,
  dayFigureLabel,
  dayFigureRows,
  type DayFigures,
  type DayFigureRow,
} from "../printing/dayFigures";
import { Masked } from "./Masked";

/** The day's figures by section, each under its one name; a section without its right masked. */
export function DayFiguresCard({
  day,
  may,
  fmt,
  t,
  testId = "day-figures",
}: {
  day: DayFigures | null;
  may: (row: DayFigureRow) => boolean;
  fmt: (n: number) => string;
  t: Translate;
  testId?: string;
}) {
  const rows = day ? dayFigureRows(day) : [];
  return (
    <TitledCard
      data-testid={testId}
      title={t("figures.title", "Figures of the Period")}
      contentClassName="grid gap-4 sm:grid-cols-2 xl:grid-cols-4"
    >
      {DAY_SECTIONS.map(({ section, key, label }) => (
        <div key={section} className="grid content-start gap-1">
          <div className="text-sm font-medium">{t(`figures.${key}`, label)}</div>
          {rows
            .filter((r) => r.section === section)
            .map((r) => (
              <div
                key={r.key}
                data-testid={`figure-${r.key}`}
                className={cn("flex justify-between gap-2 text-sm", r.total && "font-semibold")}
              >
                <span className={cn(!r.total && "ps-2")}>{dayFigureLabel(t, r)}</span>
                <Masked
                  value={day ? r.value : null}
                  allowed={may(r)}
                  fmt={fmt}
                  sign={r.minus ? "-" : ""}
                />
              </div>
            ))}
        </div>
      ))}
    </TitledCard>
  );
}
