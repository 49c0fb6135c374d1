import { useEffect, useMemo, useState } from "react";
import { Link } from "react-router";
import { defaultDateRange, type DateRange } from "../format/dateRanges";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import {
  Badge,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  DateRangePicker,
  Skeleton,
  TitledCard,
} from "../ui";
import { stockMovementsApi, type MovementOverview } from "./inventoryApi";
import { InventoryShell } from "./InventoryShell";
import { movementLabel, rangeBounds, signedQty } from "./pageParts";
import { stockStatus } from "./stockStatus";
import { useInventoryStore } from "./useInventoryStore";

export default function OverviewPage() {
  return (
    <InventoryShell>
      <Overview />
    </InventoryShell>
  );
}

function Overview() {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const ingredients = useInventoryStore((s) => s.ingredients);
  const [range, setRange] = useState<DateRange | undefined>(defaultDateRange);
  const [figures, setFigures] = useState<MovementOverview | null>(null);

  useEffect(() => {
    const bounds = rangeBounds(range);
    if (!bounds) return;
    let current = true;
    setFigures(null);
    stockMovementsApi
      .overview(bounds.from, bounds.to)
      .catch(() => ({ consumption: 0, waste: 0, topConsumed: [], recent: [] }))
      .then((answer) => current && setFigures(answer));
    return () => {
      current = false;
    };
  }, [range]);

  const names = useMemo(() => new Map(ingredients.map((i) => [i.id, i])), [ingredients]);
  const stockValue = ingredients.reduce((s, i) => s + i.stock * i.cost, 0);
  const counts = { low_stock: 0, out_of_stock: 0, negative: 0, in_stock: 0 };
  for (const i of ingredients) counts[stockStatus(i)]++;
  const list = figures?.recent ?? [];
  const consumption = figures?.consumption ?? 0;
  const waste = figures?.waste ?? 0;
  const top = (figures?.topConsumed ?? []).map((r) => [r.ingredientId, r.value] as const);
  const first = top[0]?.[1] ?? 0;
  const healthy = !counts.low_stock && !counts.out_of_stock && !counts.negative;

  return (
    <div className="flex flex-col gap-4" data-testid="inventory-overview">
      <DateRangePicker value={range} onChange={setRange} />
      <div className="grid gap-3 sm:grid-cols-3">
        <Figure
          title={t("inventory.dash.stock_value", "Stock Value")}
          value={fmt(stockValue)}
          note={t("inventory.dash.stock_value_desc", "{{count}} ingredients", {
            count: ingredients.length,
          })}
        />
        <Figure
          title={t("inventory.dash.consumption", "Consumption")}
          value={figures ? fmt(consumption) : null}
          testId="overview-consumption"
        />
        <Figure title={t("inventory.dash.waste", "Waste")} value={figures ? fmt(waste) : null} />
      </div>
      <TitledCard title={t("inventory.dash.health", "Inventory Health")}>
        {healthy ? (
          <p>{t("inventory.dash.all_good", "Everything looks healthy")}</p>
        ) : (
          <div className="grid gap-2 sm:grid-cols-4">
            <Tile
              to="/inventory/ingredients"
              label={t("inventory.dash.low_stock", "Low Stock")}
              value={counts.low_stock}
            />
            <Tile
              to="/inventory/ingredients"
              label={t("inventory.dash.out_of_stock", "Out of Stock")}
              value={counts.out_of_stock}
            />
            <Tile
              to="/inventory/ingredients"
              label={t("inventory.dash.negative_stock", "Negative Stock")}
              value={counts.negative}
            />
            <Tile
              to="/inventory/waste"
              label={t("inventory.dash.waste", "Waste")}
              value={fmt(waste)}
            />
          </div>
        )}
      </TitledCard>
      <div className="flex flex-wrap gap-2">
        <Link className="rounded-md border px-3 py-2 text-sm" to="/inventory/receive">
          {t("inventory.nav.receive", "Receive Stock")}
        </Link>
        <Link className="rounded-md border px-3 py-2 text-sm" to="/inventory/count">
          {t("inventory.nav.count", "Inventory Count")}
        </Link>
        <Link className="rounded-md border px-3 py-2 text-sm" to="/inventory/waste">
          {t("inventory.nav.waste", "Waste")}
        </Link>
      </div>
      <div className="grid gap-3 lg:grid-cols-2">
        <TitledCard
          title={t("inventory.dash.top_consumed", "Top Consumed")}
          contentClassName="flex flex-col gap-2"
        >
          {!figures ? (
            Array.from({ length: 4 }, (_, i) => <Skeleton key={i} className="h-6" />)
          ) : !top.length ? (
            <p className="text-muted-foreground">
              {t("inventory.dash.no_activity", "No activity in this period.")}
            </p>
          ) : (
            top.map(([id, value]) => (
              <div key={id}>
                <div className="flex justify-between text-sm">
                  <span>{names.get(id)?.name ?? "—"}</span>
                  <span>{fmt(value)}</span>
                </div>
                <div
                  className="h-2 rounded bg-primary"
                  style={{ width: `${first ? Math.max(6, (value / first) * 100) : 0}%` }}
                />
              </div>
            ))
          )}
        </TitledCard>
        <Card>
          <CardHeader className="flex-row justify-between">
            <CardTitle>{t("inventory.dash.recent_activity", "Recent Activity")}</CardTitle>
            <Link className="text-sm underline" to="/inventory/reports">
              {t("inventory.dash.view_all", "View all")}
            </Link>
          </CardHeader>
          <CardContent className="flex flex-col gap-2">
            {!figures ? (
              Array.from({ length: 5 }, (_, i) => <Skeleton key={i} className="h-8" />)
            ) : !list.length ? (
              <p className="text-muted-foreground">
                {t("inventory.dash.no_activity", "No activity in this period.")}
              </p>
            ) : (
              list.slice(0, 8).map((m) => {
                const ing = names.get(m.ingredientId);
                return (
                  <div key={m.id} className="flex items-center justify-between gap-2 text-sm">
                    <Badge variant="secondary">{movementLabel(t, m.type)}</Badge>
                    <span className="flex-1">{ing?.name ?? "—"}</span>
                    <span className="text-end">
                      {signedQty(m, ing?.unit ?? "")}
                      {m.value ? (
                        <span className="block text-muted-foreground">{fmt(m.value)}</span>
                      ) : null}
                    </span>
                  </div>
                );
              })
            )}
          </CardContent>
        </Card>
      </div>
    </div>
  );
}

function Figure({
  title,
  value,
  note,
  testId,
}: {
  title: string;
  value: string | null;
  note?: string;
  testId?: string;
}) {
  return (
    <Card data-testid={testId}>
      <CardContent className="p-4">
        <p className="text-sm text-muted-foreground">{title}</p>
        {value === null ? (
          <Skeleton className="h-7 w-24" />
        ) : (
          <p className="text-2xl font-semibold">{value}</p>
        )}
        {note ? <p className="text-xs text-muted-foreground">{note}</p> : null}
      </CardContent>
    </Card>
  );
}

function Tile({ to, label, value }: { to: string; label: string; value: string | number }) {
  return (
    <Link to={to} className="rounded-md border p-3 hover:bg-muted">
      <p className="text-sm text-muted-foreground">{label}</p>
      <p className="text-xl font-semibold">{value}</p>
    </Link>
  );
}
