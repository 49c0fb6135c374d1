import { useState } from "react";
import type { PosTable } from "../pos/state/tablesApi";
import { useTranslation } from "../i18n/translation";
import { Badge, SearchInput, cn } from "../ui";

/**
 * A floor's tables an order may move to, narrowed by a label search, each with its seats and
 * status; only free ones are pressable.
 */
export function MoveTargets({
  tables,
  target,
  isFree,
  badge,
  onPick,
  className,
}: {
  tables: PosTable[];
  target: string | null;
  isFree(id: string): boolean;
  badge(id: string): string;
  onPick(id: string): void;
  className: string;
}) {
  const { t } = useTranslation();
  const [search, setSearch] = useState("");
  const term = search.trim().toLowerCase();
  const shown = tables.filter((x) => x.label.toLowerCase().includes(term));
  const field = (
    <SearchInput
      value={search}
      onChange={(e) => setSearch(e.target.value)}
      placeholder={t("tables.transfer_search_table", "Search tables...")}
    />
  );
  if (shown.length === 0)
    return (
      <>
        {field}
        <p className="text-sm">{t("tables.transfer_no_tables", "No tables on this floor")}</p>
      </>
    );
  return (
    <>
      {field}
      <div className={cn("grid gap-2", className)}>
        {shown.map((x) => {
          const free = isFree(x.id);
          return (
            <button
              key={x.id}
              type="button"
              disabled={!free}
              data-testid="move-target"
              onClick={() => onPick(x.id)}
              className={cn(
                "flex flex-col items-start gap-1 rounded-lg border p-2 text-start disabled:opacity-50",
                target === x.id ? "border-primary bg-primary/10" : "border-border",
              )}
            >
              <span className="font-semibold">{x.label}</span>
              <span className="text-xs">
                {x.seats} {t("tables.seats", "Seats")}
              </span>
              <Badge variant={free ? "success" : "secondary"}>{badge(x.id)}</Badge>
            </button>
          );
        })}
      </div>
    </>
  );
}
