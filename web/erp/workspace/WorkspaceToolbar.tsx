import { Bookmark, Columns3, Filter, Plus, Trash2, X } from "lucide-react";
import { useState } from "react";
import type { Translate } from "../../i18n/translation";
import {
  Badge,
  Button,
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
  Input,
  Label,
  NumberInput,
  Popover,
  PopoverContent,
  PopoverTrigger,
  SearchInput,
  Select,
} from "../../ui";
import { useProductWorkspaceStore } from "./useProductWorkspaceStore";
import { WORKSPACE_COLUMNS, type Density, type Filters } from "./workspaceModel";

const ANY = "__any";

/** How many of the popover's filters are set; the price range counts once. */
export function popoverFilterCount(f: Filters): number {
  return [
    f.status,
    f.type,
    f.stockStatus && f.stockStatus !== "any" ? f.stockStatus : undefined,
    f.priceMin !== undefined || f.priceMax !== undefined ? 1 : undefined,
    f.hasBarcode,
    f.hasVariants,
    f.hasImages,
  ].filter((v) => v !== undefined).length;
}

function ChoiceSelect({
  label,
  value,
  options,
  onChange,
  t,
}: {
  label: string;
  value: string | undefined;
  options: [string, string][];
  onChange(v: string | undefined): void;
  t: Translate;
}) {
  return (
    <div className="flex flex-col gap-1">
      <Label>{label}</Label>
      <Select
        value={value ?? ANY}
        onValueChange={(v) => onChange(v === ANY ? undefined : v)}
        options={[
          { value: ANY, label: t("erp.ws.any", "Any") },
          ...options.map(([v, l]) => ({ value: v, label: l })),
        ]}
        aria-label={label}
      />
    </div>
  );
}

const flagOf = (v: boolean | undefined) => (v === undefined ? undefined : v ? "yes" : "no");
const flagFrom = (v: string | undefined) => (v === undefined ? undefined : v === "yes");

export function WorkspaceToolbar({
  t,
  search,
  onSearch,
  searchRef,
  canCreate,
  onNew,
}: {
  t: Translate;
  search: string;
  onSearch(text: string): void;
  searchRef: React.RefObject<HTMLInputElement | null>;
  canCreate: boolean;
  onNew(): void;
}) {
  const ws = useProductWorkspaceStore();
  const f = ws.prefs.filters;
  const [presetName, setPresetName] = useState("");
  const active = ws.activePreset();
  const yesNo: [string, string][] = [
    ["yes", t("erp.ws.yes", "Yes")],
    ["no", t("erp.ws.no", "No")],
  ];
  const count = popoverFilterCount(f);

  return (
    <div className="flex flex-wrap items-center gap-2">
      <div className="relative min-w-64 flex-1">
        <SearchInput
          ref={searchRef}
          value={search}
          onChange={(e) => onSearch(e.target.value)}
          placeholder={t("erp.ws.search_placeholder", "Search name, SKU, item number or code")}
          data-testid="workspace-search"
        />
        {search && (
          <Button
            size="icon"
            variant="ghost"
            className="absolute end-1 top-1/2 -translate-y-1/2"
            aria-label={t("erp.ws.clear_search", "Clear search")}
            onClick={() => onSearch("")}
          >
            <X className="size-4" aria-hidden="true" />
          </Button>
        )}
      </div>
      <Select
        className="w-40"
        value={f.categoryId ?? ANY}
        onValueChange={(v) => ws.setFilters({ categoryId: v === ANY ? undefined : v })}
        options={[
          { value: ANY, label: t("erp.ws.category", "Category") },
          ...ws.categories.map((c) => ({ value: c.id, label: c.name })),
        ]}
        aria-label={t("erp.ws.category", "Category")}
      />
      <Select
        className="w-40"
        value={f.brandId ?? ANY}
        onValueChange={(v) => ws.setFilters({ brandId: v === ANY ? undefined : v })}
        options={[
          { value: ANY, label: t("erp.ws.brand", "Brand") },
          ...ws.brands.map((b) => ({ value: b.id, label: b.name })),
        ]}
        aria-label={t("erp.ws.brand", "Brand")}
      />
      <Popover>
        <PopoverTrigger asChild>
          <Button variant="outline">
            <Filter className="size-4" aria-hidden="true" /> {t("erp.ws.more_filters", "Filters")}
            {count > 0 && <Badge variant="brand">{count}</Badge>}
          </Button>
        </PopoverTrigger>
        <PopoverContent className="flex w-80 flex-col gap-3">
          <ChoiceSelect
            t={t}
            label={t("erp.ws.status", "Status")}
            value={f.status}
            onChange={(status) => ws.setFilters({ status })}
            options={(["active", "draft", "inactive", "archived", "discontinued"] as const).map(
              (s) => [s, t(`erp.status.${s}`, s[0].toUpperCase() + s.slice(1))],
            )}
          />
          <ChoiceSelect
            t={t}
            label={t("erp.ws.type", "Type")}
            value={f.type}
            onChange={(type) => ws.setFilters({ type })}
            options={[
              ["stock", t("erp.type.stock", "Stock item")],
              ["service", t("erp.type.service", "Service")],
              ["non_stock", t("erp.type.non_stock", "Non-stock item")],
            ]}
          />
          <ChoiceSelect
            t={t}
            label={t("erp.ws.stock_status", "Stock")}
            value={f.stockStatus === "any" ? undefined : f.stockStatus}
            onChange={(stockStatus) => ws.setFilters({ stockStatus: stockStatus ?? "any" })}
            options={[
              ["in_stock", t("erp.ws.stock_in_stock", "In stock")],
              ["low", t("erp.ws.stock_low", "Low stock")],
              ["out", t("erp.ws.stock_out", "Out of stock")],
            ]}
          />
          <div className="flex flex-col gap-1">
            <Label>{t("erp.ws.price_range", "Price range")}</Label>
            <div className="flex gap-2">
              <NumberInput
                value={f.priceMin ?? null}
                onValueChange={(v) => ws.setFilters({ priceMin: v ?? undefined })}
                placeholder={t("erp.ws.min", "Min")}
                aria-label={t("erp.ws.min", "Min")}
              />
              <NumberInput
                value={f.priceMax ?? null}
                onValueChange={(v) => ws.setFilters({ priceMax: v ?? undefined })}
                placeholder={t("erp.ws.max", "Max")}
                aria-label={t("erp.ws.max", "Max")}
              />
            </div>
          </div>
          {(
            [
              ["hasBarcode", t("erp.ws.has_barcode", "Has barcode")],
              ["hasVariants", t("erp.ws.has_variants", "Has variants")],
              ["hasImages", t("erp.ws.has_image", "Has image")],
            ] as const
          ).map(([key, label]) => (
            <ChoiceSelect
              key={key}
              t={t}
              label={label}
              value={flagOf(f[key])}
              onChange={(v) => ws.setFilters({ [key]: flagFrom(v) })}
              options={yesNo}
            />
          ))}
        </PopoverContent>
      </Popover>
      <Popover>
        <PopoverTrigger asChild>
          <Button variant="outline">
            <Bookmark className="size-4" aria-hidden="true" />{" "}
            {active?.name ?? t("erp.ws.presets", "Saved views")}
          </Button>
        </PopoverTrigger>
        <PopoverContent className="flex w-80 flex-col gap-2">
          {ws.presets.length === 0 ? (
            <p className="text-sm text-muted-foreground">
              {t("erp.ws.presets_empty", "No saved views yet")}
            </p>
          ) : (
            <ul className="flex flex-col">
              {ws.presets.map((p) => (
                <li key={p.id} className="flex items-center gap-1">
                  <Button
                    variant="ghost"
                    className="flex-1 justify-start"
                    onClick={() => ws.applyPreset(p.id)}
                  >
                    {p.name}
                  </Button>
                  <Button
                    size="icon"
                    variant="ghost"
                    aria-label={t("erp.ws.preset_delete", "Delete saved view")}
                    onClick={() => ws.deletePreset(p.id)}
                  >
                    <Trash2 className="size-4" aria-hidden="true" />
                  </Button>
                </li>
              ))}
            </ul>
          )}
          <Label>{t("erp.ws.preset_save_current", "Save the current view")}</Label>
          <div className="flex gap-2">
            <Input
              value={presetName}
              onChange={(e) => setPresetName(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === "Enter" && presetName.trim()) {
                  ws.savePreset(presetName);
                  setPresetName("");
                }
              }}
              placeholder={t("erp.ws.preset_name", "Name")}
              aria-label={t("erp.ws.preset_name", "Name")}
            />
            <Button
              disabled={!presetName.trim()}
              onClick={() => {
                ws.savePreset(presetName);
                setPresetName("");
              }}
            >
              <Plus className="size-4" aria-hidden="true" />
            </Button>
          </div>
          {!ws.hasFilters() && (
            <p className="text-xs text-muted-foreground">
              {t(
                "erp.ws.preset_no_filters",
                "Nothing is filtered — this will save the current sort and columns.",
              )}
            </p>
          )}
          {ws.presetsFull && (
            <p className="text-xs text-destructive">
              {t("erp.ws.presets_full", "You have reached the maximum number of saved views.")}
            </p>
          )}
        </PopoverContent>
      </Popover>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button variant="outline">
            <Columns3 className="size-4" aria-hidden="true" /> {t("erp.ws.columns", "Columns")}
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent>
          {WORKSPACE_COLUMNS.filter((c) => c.key !== "image").map((c) => (
            <DropdownMenuCheckboxItem
              key={c.key}
              checked={ws.prefs.visibleColumns.includes(c.key)}
              disabled={c.locked}
              onCheckedChange={() => ws.toggleColumn(c.key)}
              onSelect={(e) => e.preventDefault()}
            >
              {t(c.labelKey, c.label)}
            </DropdownMenuCheckboxItem>
          ))}
          <DropdownMenuSeparator />
          <DropdownMenuLabel>{t("erp.ws.density", "Row height")}</DropdownMenuLabel>
          <DropdownMenuRadioGroup
            value={ws.prefs.density}
            onValueChange={(v) => ws.setDensity(v as Density)}
          >
            {(["compact", "comfortable", "spacious"] as const).map((d) => (
              <DropdownMenuRadioItem key={d} value={d}>
                {t(`erp.ws.density_${d}`, d[0].toUpperCase() + d.slice(1))}
              </DropdownMenuRadioItem>
            ))}
          </DropdownMenuRadioGroup>
        </DropdownMenuContent>
      </DropdownMenu>
      {canCreate && (
        <Button onClick={onNew} data-testid="workspace-new">
          <Plus className="size-4" aria-hidden="true" /> {t("erp.products.new", "New product")}
        </Button>
      )}
    </div>
  );
}
