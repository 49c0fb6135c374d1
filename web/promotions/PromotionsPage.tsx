import {
  Activity,
  Filter,
  LayoutGrid,
  List,
  Plus,
  Printer,
  RefreshCw,
  Tags,
  Trash2,
  type LucideIcon,
} from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { Link, useNavigate } from "react-router";
import { promotionsApi, type PromotionValues } from "../pos/state/promotionsApi";
import { PROMOTION_TYPES, type Promotion } from "../pos/core/promotionTypes";
import { useSettingsStore } from "../settings/useSettingsStore";
import { usePermission } from "../shell/access/usePermission";
import { BottomNav } from "../shell/header/BottomNav";
import { fmtDate } from "../format";
import { useTranslation, type Translate } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import {
  Badge,
  Button,
  Callout,
  Card,
  cn,
  DataTable,
  DeleteConfirmDialog,
  EmptyState,
  Label,
  PageHeader,
  SearchInput,
  Select,
  Spinner,
  type Column,
} from "../ui";
import { PromotionModal } from "./PromotionModal";
import {
  anyFilter,
  apiFilters,
  byPriority,
  NO_FILTERS,
  PROMOTION_RIGHTS as R,
  promotionStats,
  searchPromotions,
  typeWords,
  usageOf,
  valueText,
  type ListFilters,
} from "./promotionEditor";
import { typeStyle } from "./promotionTypeStyle";
import { usePromotionsStore } from "../pos/state/usePromotionsStore";

function TypeIcon({ type }: { type: string }) {
  const { icon: Icon, colour } = typeStyle(type);
  return (
    <span className={cn("flex size-10 shrink-0 items-center justify-center rounded-lg", colour)}>
      <Icon className="size-5" aria-hidden="true" />
    </span>
  );
}

function Stat({ label, value, icon: Icon }: { label: string; value: number; icon: LucideIcon }) {
  return (
    <Card className="flex items-center gap-3 p-4">
      <Icon className="size-5 text-muted-foreground" aria-hidden="true" />
      <div className="flex flex-col">
        <span className="text-xs text-muted-foreground">{label}</span>
        <span className="text-xl font-semibold" data-testid="promo-stat">
          {value}
        </span>
      </div>
    </Card>
  );
}

function FilterPanel({
  filters,
  onChange,
  t,
}: {
  filters: ListFilters;
  onChange: (filters: ListFilters) => void;
  t: Translate;
}) {
  const all = { value: "all", label: t("promotions.filters.all", "All") };
  const tristate = (yes: string, no: string) => [
    all,
    { value: "yes", label: yes },
    { value: "no", label: no },
  ];
  const choose =
    <K extends keyof ListFilters>(key: K) =>
    (value: string) =>
      onChange({ ...filters, [key]: value as ListFilters[K] });
  const rows: {
    key: keyof ListFilters;
    label: string;
    options: { value: string; label: string }[];
  }[] = [
    {
      key: "type",
      label: t("promotions.filters.type", "Promotion Type"),
      options: [
        all,
        ...PROMOTION_TYPES.map((type) => ({
          value: type,
          label: t(typeStyle(type).key, typeStyle(type).text),
        })),
      ],
    },
    {
      key: "isActive",
      label: t("promotions.filters.active_status", "Active Status"),
      options: tristate(t("common.active", "Active"), t("common.inactive", "Inactive")),
    },
    {
      key: "isExpired",
      label: t("promotions.filters.expiry_status", "Expiration"),
      options: tristate(
        t("promotions.filters.expired", "Expired"),
        t("promotions.filters.ongoing", "On-going"),
      ),
    },
    {
      key: "isUsed",
      label: t("promotions.filters.usage_status", "Usage"),
      options: tristate(
        t("promotions.filters.used", "Used at least once"),
        t("promotions.filters.unused", "Never used"),
      ),
    },
  ];
  return (
    <Card className="flex flex-col gap-4 p-4" data-testid="promo-filters">
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
        {rows.map((row) => (
          <div key={row.key} className="flex flex-col gap-2">
            <Label>{row.label}</Label>
            <Select
              aria-label={row.label}
              value={filters[row.key]}
              onValueChange={choose(row.key)}
              options={row.options}
            />
          </div>
        ))}
      </div>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <p className="text-xs text-muted-foreground">
          {"* " +
            t(
              "promotions.filters.query_active_hint",
              "Query filters are applied directly to the database for best performance.",
            )}
        </p>
        <Button variant="outline" size="sm" onClick={() => onChange(NO_FILTERS)}>
          {t("promotions.filters.reset", "Reset Filters")}
        </Button>
      </div>
    </Card>
  );
}

/** "3 / 10", red once the limit is reached. */
function UsageBadge({ promotion }: { promotion: Promotion }) {
  const usage = usageOf(promotion);
  if (!usage.limited) return null;
  return (
    <Badge
      data-testid="promo-usage"
      data-reached={usage.reached}
      className={cn(
        "border-transparent",
        usage.reached ? "bg-destructive-soft text-destructive" : "bg-blue-100 text-blue-700",
      )}
    >
      {`${promotion.usage_count} / ${promotion.usage_limit}`}
    </Badge>
  );
}

/** The /promotions screen: the restaurant's promotions, their filters and the editor. */
export default function PromotionsPage() {
  const { t, language } = useTranslation();
  const navigate = useNavigate();
  const { check, isMounted } = usePermission();
  const currencySymbol = useSettingsStore((s) => s.currencySymbol);
  const promotionsEnabled = useSettingsStore((s) => s.promotionsEnabled);
  const [list, setList] = useState<Promotion[]>([]);
  const [loading, setLoading] = useState(false);
  const [filters, setFilters] = useState<ListFilters>(NO_FILTERS);
  const [showFilters, setShowFilters] = useState(false);
  const [view, setView] = useState<"grid" | "list">("grid");
  const [search, setSearch] = useState("");
  const [modal, setModal] = useState<{ open: boolean; promotion: Promotion | null }>({
    open: false,
    promotion: null,
  });
  const [deleting, setDeleting] = useState<Promotion | null>(null);
  // Only the newest request may fill the list when filters change quickly.
  const request = useRef(0);

  const load = useCallback(
    async (current: ListFilters) => {
      const mine = ++request.current;
      setLoading(true);
      try {
        const loaded = await promotionsApi.getAll(apiFilters(current));
        if (mine === request.current) setList(loaded);
      } catch (error) {
        console.error("Failed to fetch promotions:", error);
        toastError(
          t("common.error", "Error"),
          t("promotions.filters.fetch_failed", "Failed to load promotions."),
        );
      } finally {
        if (mine === request.current) setLoading(false);
      }
    },
    [t],
  );

  const mayView = check(R.view);
  useEffect(() => {
    if (!isMounted) return;
    if (!mayView) navigate("/pos", { replace: true });
    else void load(filters);
    // The right is asked again on every filter change; `load` changes only with the language.
  }, [isMounted, mayView, filters]);

  if (!isMounted || !mayView) return null;

  const refreshAll = () => {
    void load(filters);
    void usePromotionsStore.getState().syncPromotions();
  };

  const openNew = () => setModal({ open: true, promotion: null });
  const openEdit = (promotion: Promotion) => {
    if (check(R.edit)) setModal({ open: true, promotion });
  };

  const save = async (values: PromotionValues) => {
    const editing = modal.promotion;
    try {
      if (editing) await promotionsApi.update(editing.id, values);
      else await promotionsApi.create(values);
      toast({
        title: t("common.success", "Success"),
        description: editing
          ? t("promo_updated_msg", "Promotion updated successfully.")
          : t("promo_created_msg", "Promotion created successfully."),
      });
      refreshAll();
    } catch (error) {
      console.error("Failed to save promotion:", error);
      toastError(
        t("common.error", "Error"),
        t("promo_save_failed_msg", "Failed to save promotion."),
      );
    }
    setModal((m) => ({ ...m, open: false }));
  };

  const remove = async () => {
    const target = deleting;
    setDeleting(null);
    if (!target) return;
    try {
      await promotionsApi.delete(target.id);
      refreshAll();
      toast({
        title: t("common.success", "Success"),
        description: t("promo_deleted_msg", "Promotion deleted successfully."),
      });
    } catch (error) {
      console.error("Failed to delete promotion:", error);
      toastError(
        t("common.error", "Error"),
        t("promo_delete_failed_msg", "Failed to delete promotion."),
      );
    }
  };

  const printCoupon = (promotion: Promotion) => {
    // Printing reports its own failure; the page does not wait for it.
    void import("../printing/reportTickets").then((m) => m.printCouponTicket(promotion));
  };

  const stats = promotionStats(list);
  const shown = byPriority(searchPromotions(list, search));

  const deleteButton = (p: Promotion) =>
    check(R.delete) ? (
      <Button
        variant="ghost"
        size="icon"
        className="text-destructive"
        aria-label={`${t("common.delete", "Delete")} ${p.name}`}
        data-testid="promo-delete"
        onClick={(e) => {
          e.stopPropagation();
          setDeleting(p);
        }}
      >
        <Trash2 aria-hidden="true" />
      </Button>
    ) : null;

  const summary = (p: Promotion) => {
    if (p.type === "coupon")
      return (
        <>
          {t("promotions.coupon_label", "Coupon Code:")}{" "}
          <span className="font-mono font-semibold">{String(p.config.couponCode ?? "")}</span>
        </>
      );
    if (p.type === "buy_x_get_y")
      return t("promotions.bxgy_summary", "Buy {{x}} Get {{y}} Free", {
        x: Number(p.config.buyQty ?? 0),
        y: Number(p.config.getQty ?? 0),
      });
    const value = valueText(p, currencySymbol);
    return value === null ? null : (
      <>
        {t("promotions.value_label", "Value:")} <span className="font-semibold">{value}</span>
      </>
    );
  };

  const startText = (p: Promotion) => {
    const start = p.rules.startDate ? new Date(String(p.rules.startDate)) : null;
    return start && !Number.isNaN(start.getTime())
      ? fmtDate(start, "P", language)
      : t("whenever", "Always");
  };

  const card = (p: Promotion) => (
    <Card
      key={p.id}
      data-testid="promo-card"
      data-name={p.name}
      role={check(R.edit) ? "button" : undefined}
      tabIndex={check(R.edit) ? 0 : undefined}
      onClick={() => openEdit(p)}
      onKeyDown={(e) => {
        if (e.target === e.currentTarget && (e.key === "Enter" || e.key === " ")) openEdit(p);
      }}
      className={cn("flex flex-col gap-3 p-4", check(R.edit) && "cursor-pointer hover:shadow-md")}
    >
      <div className="flex items-center gap-2">
        <TypeIcon type={p.type} />
        <Badge variant={p.isActive ? "success" : "secondary"} className="uppercase">
          {p.isActive ? t("common.active", "Active") : t("common.inactive", "Inactive")}
        </Badge>
        <span className="ms-auto flex items-center">
          {p.type === "coupon" ? (
            <Button
              variant="ghost"
              size="icon"
              title={t("promotions.print_coupon", "Print Coupon Ticket")}
              aria-label={t("promotions.print_coupon", "Print Coupon Ticket")}
              data-testid="promo-print"
              onClick={(e) => {
                e.stopPropagation();
                printCoupon(p);
              }}
            >
              <Printer aria-hidden="true" />
            </Button>
          ) : null}
          {deleteButton(p)}
        </span>
      </div>
      <div className="flex flex-col gap-1">
        <span className="truncate font-semibold">{p.name}</span>
        <span className="text-sm text-muted-foreground">{summary(p)}</span>
      </div>
      <div className="flex flex-wrap gap-2">
        <Badge variant="outline">{`${t("promotions.priority_short", "Prio:")} ${p.priority}`}</Badge>
        {p.stackable ? (
          <Badge variant="outline">{t("promotions.stackable", "Stackable")}</Badge>
        ) : null}
      </div>
      <div className="mt-auto flex items-center justify-between border-t pt-3 text-xs text-muted-foreground">
        <span>{startText(p)}</span>
        <UsageBadge promotion={p} />
      </div>
    </Card>
  );

  const columns: Column<Promotion>[] = [
    {
      id: "name",
      header: t("promotions.title", "Promotions & Offers"),
      cell: (p) => (
        <span className="flex items-center gap-3" data-testid="promo-row" data-name={p.name}>
          <TypeIcon type={p.type} />
          <span className="flex flex-col">
            <span className="font-medium">{p.name}</span>
            <span className="text-xs text-muted-foreground">{`Prio: ${p.priority}`}</span>
          </span>
        </span>
      ),
    },
    {
      id: "type",
      header: t("promotions.filters.type", "Promotion Type"),
      cell: (p) => <span className="capitalize">{typeWords(p.type)}</span>,
    },
    {
      id: "value",
      header: t("promotions.value_label", "Value:"),
      cell: (p) => valueText(p, currencySymbol) ?? "",
    },
    {
      id: "usage",
      header: t("promotions.usage_status", "Usage Status"),
      className: "hidden md:table-cell",
      cell: (p) => {
        const usage = usageOf(p);
        if (!usage.limited) return <span className="text-muted-foreground">Unlimited</span>;
        return (
          <span className="flex items-center gap-2">
            <span className="h-2 w-24 overflow-hidden rounded-full bg-muted">
              <span
                data-testid="promo-usage-bar"
                className={cn(
                  "block h-full rounded-full",
                  usage.reached ? "bg-destructive" : "bg-blue-500",
                )}
                style={{ width: `${usage.width}%` }}
              />
            </span>
            <span className="text-xs">{`${p.usage_count} / ${p.usage_limit}`}</span>
          </span>
        );
      },
    },
    {
      id: "active",
      header: t("promotions.filters.active_status", "Active Status"),
      cell: (p) => (
        <Badge variant={p.isActive ? "success" : "secondary"}>
          {p.isActive ? "Active" : "Inactive"}
        </Badge>
      ),
    },
    { id: "actions", header: t("common.actions", "Actions"), align: "end", cell: deleteButton },
  ];

  const empty = (
    <EmptyState
      icon={<Tags />}
      title={t("no_promotions", "No promotions yet")}
      description={t(
        "no_promotions_desc",
        "Start by creating your first campaign to boost sales and reward customers.",
      )}
      action={
        check(R.create) ? (
          <Button onClick={openNew}>{t("create_first_promo", "Create First Promotion")}</Button>
        ) : undefined
      }
    />
  );

  const viewButton = (mode: "grid" | "list", Icon: LucideIcon, label: string) => (
    <Button
      variant={view === mode ? "default" : "ghost"}
      size="icon"
      aria-label={label}
      aria-pressed={view === mode}
      onClick={() => setView(mode)}
    >
      <Icon aria-hidden="true" />
    </Button>
  );

  return (
    <div className="min-h-screen bg-muted/40 pb-24" data-testid="promotions-page">
      <PageHeader
        title={t("promotions.title", "Promotions & Offers")}
        subtitle={t(
          "promotions.desc_long",
          "Create and manage discounts, coupons and buy-X-get-Y offers.",
        )}
        onBack={() => navigate("/pos")}
        actions={
          <>
            <Button
              variant="outline"
              size="icon"
              aria-label={t("common.refresh", "Refresh")}
              disabled={loading}
              onClick={() => void load(filters)}
            >
              <RefreshCw className={cn(loading && "animate-spin")} aria-hidden="true" />
            </Button>
            {check(R.create) ? (
              <Button data-testid="promo-new" onClick={openNew}>
                <Plus aria-hidden="true" />
                {t("new_promotion", "New Campaign")}
              </Button>
            ) : null}
          </>
        }
      />
      <div className="flex flex-col gap-4 px-gutter">
        {!promotionsEnabled && (
          <Callout tone="warning" data-testid="promotions-off">
            {t(
              "promotions.engine_off",
              "Promotions are off: the till applies none, active or not, until Enable Promotions is on in Settings → General.",
            )}{" "}
            <Link className="font-semibold underline" to="/settings/pos?tab=general">
              {t("promotions.engine_off_link", "Open Settings → General")}
            </Link>
          </Callout>
        )}
        <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
          <Stat
            label={t("stats.total_campaigns", "Total Campaigns")}
            value={stats.total}
            icon={Tags}
          />
          <Stat label={t("stats.active_now", "Active Now")} value={stats.active} icon={Activity} />
          <Stat
            label={t("stats.coupons", "Coupons")}
            value={stats.coupons}
            icon={typeStyle("coupon").icon}
          />
          <Stat
            label={t("stats.bxgy", "BXGY offers")}
            value={stats.bxgy}
            icon={typeStyle("buy_x_get_y").icon}
          />
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <SearchInput
            className="max-w-sm"
            placeholder={t("search_promotions", "Search promotions...")}
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
          <Button
            variant={showFilters ? "secondary" : "outline"}
            aria-expanded={showFilters}
            data-testid="promo-filters-toggle"
            onClick={() => setShowFilters((s) => !s)}
          >
            <Filter aria-hidden="true" />
            {t("promotions.filters.title", "Filters")}
            {anyFilter(filters) ? (
              <Badge variant="destructive" className="px-1.5">
                !
              </Badge>
            ) : null}
          </Button>
          <span className="ms-auto flex gap-1">
            {viewButton("grid", LayoutGrid, t("grid_view", "Grid View"))}
            {viewButton("list", List, t("list_view", "List View"))}
          </span>
        </div>
        {showFilters ? <FilterPanel filters={filters} onChange={setFilters} t={t} /> : null}
        <div className="relative min-h-40">
          {loading ? (
            <div
              className="absolute inset-0 z-10 flex items-center justify-center rounded-xl bg-background/60"
              data-testid="promo-syncing"
            >
              <span className="flex items-center gap-2 text-sm font-medium">
                <Spinner size="sm" />
                {t("promotions.syncing", "Syncing Table...")}
              </span>
            </div>
          ) : null}
          {shown.length === 0 ? (
            loading ? null : (
              empty
            )
          ) : view === "grid" ? (
            <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4">
              {shown.map(card)}
            </div>
          ) : (
            <Card>
              <DataTable
                columns={columns}
                rows={shown}
                rowKey={(p) => p.id}
                onRowClick={check(R.edit) ? openEdit : undefined}
              />
            </Card>
          )}
        </div>
      </div>
      <PromotionModal
        isOpen={modal.open}
        promotion={modal.promotion}
        onClose={() => setModal((m) => ({ ...m, open: false }))}
        onSave={save}
      />
      <DeleteConfirmDialog
        data-testid="promo-confirm-delete"
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={t("common.confirm_delete", "Are you sure you want to delete this?")}
        description={t(
          "promo_delete_warning",
          "Are you sure? This action cannot be undone, and all data related to this promotion will be deleted.",
        )}
        onConfirm={remove}
      />
      <BottomNav />
    </div>
  );
}
