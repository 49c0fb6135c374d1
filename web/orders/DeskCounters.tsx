import type { OrderCounts } from "../pos/orders/orderTypes";
import { useTranslation, type Translate } from "../i18n/translation";
import { Button, Select, cn } from "../ui";
import { STATUS_TABS, type DeskState } from "./orderDesk";

const CHIPS = ["all", "pending", "completed", "cancelled", "on_account", "tables"] as const;

interface Props {
  counts: OrderCounts;
  desk: DeskState;
  onChange: (patch: Partial<DeskState>) => void;
}

/** The six counter tiles; each one picks the list it counts. */
export function DeskCounters({ counts, desk, onChange: change }: Props) {
  const { t } = useTranslation();
  const tiles: { key: keyof OrderCounts; label: string; active: boolean; pick: () => void }[] = [
    {
      key: "all",
      label: t("orders.tabs.all", "All"),
      active: desk.status === "all" && desk.paymentStatus === "all",
      pick: () => change({ status: "all", paymentStatus: "all" }),
    },
    {
      key: "pending",
      label: t("status.pending", "Pending"),
      active: desk.status === "pending",
      pick: () => change({ status: "pending" }),
    },
    {
      key: "completed",
      label: t("status.completed", "Completed"),
      active: desk.status === "completed",
      pick: () => change({ status: "completed" }),
    },
    {
      key: "cancelled",
      label: t("status.cancelled", "Cancelled"),
      active: desk.status === "cancelled",
      pick: () => change({ status: "cancelled" }),
    },
    {
      key: "unpaid",
      label: t("orders.dash.kpi_unpaid", "Unpaid"),
      active: desk.paymentStatus === "unpaid",
      pick: () => change({ paymentStatus: desk.paymentStatus === "unpaid" ? "all" : "unpaid" }),
    },
    {
      key: "on_account",
      label: t("orders.tabs.on_account", "On account"),
      active: desk.status === "on_account",
      pick: () => change({ status: "on_account" }),
    },
  ];
  return (
    <div className="grid grid-cols-3 gap-3 px-gutter pt-4 md:grid-cols-6">
      {tiles.map((tile) => (
        <button
          key={tile.key}
          type="button"
          onClick={tile.pick}
          data-testid={`count-${tile.key}`}
          className={cn(
            "rounded-xl border bg-card p-3 text-start shadow-sm",
            tile.active && "border-brand bg-brand-soft",
          )}
        >
          <div className="text-xs text-muted-foreground">{tile.label}</div>
          <div className="text-2xl font-semibold">{counts[tile.key]}</div>
        </button>
      ))}
    </div>
  );
}

/** A status tab's text: the two list views by their names, else the status word. */
export function statusTabLabel(s: string, t: Translate): string {
  if (s === "all") return t("orders.tabs.all", "All");
  if (s === "on_account") return t("orders.tabs.on_account", "On account");
  if (s === "tables") return t("orders.tabs.tables", "Tables");
  return t(`status.${s}`, s);
}

/** The status chips of the toolbar. */
export function StatusChips({ desk, onChange: change }: Omit<Props, "counts">) {
  const { t } = useTranslation();
  const chipLabel = (s: string) => statusTabLabel(s, t);
  return (
    <>
      {CHIPS.map((s) => (
        <Button
          key={s}
          size="sm"
          variant={desk.status === s ? "default" : "outline"}
          className="hidden md:inline-flex"
          onClick={() => change({ status: s })}
        >
          {chipLabel(s)}
        </Button>
      ))}
      {/* Narrow screens pick among every status instead of the chips. */}
      <Select
        className="w-44 md:hidden"
        value={desk.status}
        onValueChange={(status) => change({ status })}
        aria-label={t("orders.dash.status", "Status")}
        options={STATUS_TABS.map((s) => ({ value: s, label: chipLabel(s) }))}
      />
    </>
  );
}
