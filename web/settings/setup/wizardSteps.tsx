import { Minus, Plus, X } from "lucide-react";
import type { Translate } from "../../i18n/translation";
import {
  Badge,
  Button,
  Callout,
  entryProblem,
  Field,
  FormMessage,
  Input,
  Select,
  Switch,
  useNumberEntryMessage,
} from "../../ui";
import { NetworkPrinterField } from "./NetworkPrinterField";
import { PrinterChooser } from "./PrinterChooser";
import { menuPriceOf, previewAmount, type MenuItemEntry } from "./setupSaves";
import { REGISTER_METHODS } from "../../cash/registerMethods";

export interface BusinessEntries {
  name: string;
  phone: string;
  logoFile: File | null;
  logoPreview: string;
  symbol: string;
  position: string;
  space: boolean;
}

export function BusinessStep({
  v,
  set,
  t,
}: {
  v: BusinessEntries;
  set: (patch: Partial<BusinessEntries>) => void;
  t: Translate;
}) {
  return (
    <div className="grid gap-4 md:grid-cols-2">
      <Field label={t("setup.business_name", "Business Name")}>
        <Input
          value={v.name}
          data-testid="setup-business-name"
          placeholder={t("setup.business_name_ph", "e.g. The Corner Bistro")}
          onChange={(e) => set({ name: e.target.value })}
        />
      </Field>
      <Field label={t("setup.business_phone", "Business Phone")}>
        <Input
          type="tel"
          dir="ltr"
          value={v.phone}
          placeholder="+1 555 123 4567"
          onChange={(e) => set({ phone: e.target.value })}
        />
      </Field>
      <Field
        label={t("setup.business_logo", "Business Logo")}
        hint={t("setup.logo_hint", "PNG or JPG — a square image works best.")}
      >
        <div className="flex items-center gap-3">
          {v.logoPreview ? (
            <img src={v.logoPreview} alt="" className="size-16 rounded-lg border object-contain" />
          ) : null}
          <Button variant="outline" asChild>
            <label>
              {v.logoPreview
                ? t("setup.logo_change", "Change")
                : t("setup.logo_upload", "Upload logo")}
              <input
                type="file"
                accept="image/*"
                className="hidden"
                onChange={(e) => {
                  const file = e.target.files?.[0];
                  if (file) set({ logoFile: file, logoPreview: URL.createObjectURL(file) });
                }}
              />
            </label>
          </Button>
          {v.logoPreview ? (
            <Button variant="ghost" onClick={() => set({ logoFile: null, logoPreview: "" })}>
              {t("setup.logo_remove", "Remove")}
            </Button>
          ) : null}
        </div>
      </Field>
      <div className="grid grid-cols-2 gap-3">
        <Field label={t("setup.currency", "Currency Symbol")}>
          <Input
            value={v.symbol}
            placeholder={t("setup.currency_ph", "e.g. $, €, DA")}
            onChange={(e) => set({ symbol: e.target.value })}
          />
        </Field>
        <Field label={t("setup.example", "Example")}>
          <div className="flex h-control-md items-center font-semibold tabular-nums">
            {previewAmount(1250.5, v.symbol, v.position, v.space)}
          </div>
        </Field>
      </div>
      <Field label={t("setup.currency_format", "Currency Format")}>
        <div className="flex flex-wrap items-center gap-3">
          {(["before", "after"] as const).map((p) => (
            <Button
              key={p}
              size="sm"
              variant={v.position === p ? "default" : "outline"}
              aria-pressed={v.position === p}
              onClick={() => set({ position: p })}
            >
              {p === "before"
                ? t("setup.format_before", "Before amount")
                : t("setup.format_after", "After amount")}
            </Button>
          ))}
          <Switch
            checked={v.space}
            onCheckedChange={(space) => set({ space })}
            label={t("setup.format_space", "Space between symbol and amount")}
          />
        </div>
      </Field>
    </div>
  );
}

export interface CashStepEntries {
  name: string;
  methods: string[];
  balance: string;
  existing: boolean;
}

export function CashStep({
  v,
  set,
  t,
  balanceValid,
}: {
  v: CashStepEntries;
  set: (patch: Partial<CashStepEntries>) => void;
  t: Translate;
  balanceValid: boolean;
}) {
  return (
    <div className="flex flex-col gap-4">
      <Callout tone={v.existing ? "neutral" : "warning"}>
        {v.existing
          ? t(
              "setup.cash_existing_note",
              "Your existing register is shown below. Edit it, or skip this step to leave it unchanged.",
            )
          : t(
              "setup.cash_required_note",
              "A cash register is required to take payments — this step cannot be skipped until one is created.",
            )}
      </Callout>
      <Field
        label={`${t("setup.cash_name", "Register name")} *`}
        error={
          v.name.trim() ? undefined : t("setup.cash_name_required", "A register name is required.")
        }
      >
        <Input
          value={v.name}
          data-testid="setup-register-name"
          placeholder={t("setup.cash_name_ph", "e.g. Main Register")}
          onChange={(e) => set({ name: e.target.value })}
        />
      </Field>
      <div>
        <div className="mb-2 text-sm font-medium">
          {`${t("setup.cash_methods", "Accepted payment methods")} *`}
        </div>
        <div className="flex flex-wrap gap-2">
          {REGISTER_METHODS.map(([method, key, label]) => {
            const on = v.methods.includes(method);
            return (
              <Button
                key={method}
                size="sm"
                variant={on ? "default" : "outline"}
                aria-pressed={on}
                onClick={() =>
                  set({
                    methods: on ? v.methods.filter((m) => m !== method) : [...v.methods, method],
                  })
                }
              >
                {t(key, label)}
              </Button>
            );
          })}
        </div>
        {v.methods.length === 0 ? (
          <FormMessage tone="error">
            {t("setup.cash_methods_required", "Select at least one payment method.")}
          </FormMessage>
        ) : null}
      </div>
      <Field
        label={`${t("setup.cash_balance", "Opening balance")}${v.existing ? "" : " *"}`}
        hint={
          v.existing
            ? t(
                "setup.cash_balance_locked",
                "The opening balance cannot be changed for an existing register.",
              )
            : undefined
        }
        error={
          !v.existing && !balanceValid
            ? t("setup.cash_balance_required", "Enter an opening balance of 0 or more.")
            : undefined
        }
      >
        <Input
          inputMode="decimal"
          autoComplete="off"
          placeholder="0.00"
          value={v.balance}
          disabled={v.existing}
          data-testid="setup-register-balance"
          onChange={(e) => set({ balance: e.target.value })}
        />
      </Field>
    </div>
  );
}

export interface PrintingEntries {
  printerName: string;
  /** A network receipt printer's address and port as typed; "" for none. */
  networkHost: string;
  networkPort: string;
  copies: number;
  scale: number;
}

export function PrintingStep({
  v,
  set,
  t,
  printers,
  businessName,
  phone,
  money,
}: {
  v: PrintingEntries;
  set: (patch: Partial<PrintingEntries>) => void;
  t: Translate;
  printers: {
    names: string[];
    loading: boolean;
    isDesktopHost: boolean;
    refresh: () => Promise<void>;
  };
  businessName: string;
  phone: string;
  money: (n: number) => string;
}) {
  const px = (n: number) => `${n * v.scale}px`;
  return (
    <div className="grid gap-6 md:grid-cols-2">
      <div className="flex flex-col gap-4">
        <NetworkPrinterField
          host={v.networkHost}
          port={v.networkPort}
          onChange={set}
          businessName={businessName}
          t={t}
        />
        <Field label={t("setup.default_printer", "Default Receipt Printer")}>
          <PrinterChooser
            value={v.printerName}
            onChange={(printerName) => set({ printerName })}
            names={printers.names}
            loading={printers.loading}
            inHost={printers.isDesktopHost}
            refresh={() => void printers.refresh()}
            t={t}
          />
        </Field>
        <Field label={t("setup.copies", "Number of Copies")}>
          <div className="flex items-center gap-3">
            <Button
              variant="outline"
              size="icon"
              aria-label="−"
              onClick={() => set({ copies: Math.max(1, Math.min(9, v.copies - 1)) })}
            >
              <Minus aria-hidden="true" />
            </Button>
            <span className="w-8 text-center font-semibold">{v.copies}</span>
            <Button
              variant="outline"
              size="icon"
              aria-label="+"
              onClick={() => set({ copies: Math.min(9, v.copies + 1) })}
            >
              <Plus aria-hidden="true" />
            </Button>
          </div>
        </Field>
        <Field
          label={`${t("setup.font_scale", "Global Font Scale")} — ${Math.round(v.scale * 100)}%`}
        >
          <input
            type="range"
            min={0.8}
            max={1.4}
            step={0.05}
            value={v.scale}
            className="w-full accent-primary"
            onChange={(e) => set({ scale: Number(e.target.value) })}
          />
        </Field>
      </div>
      <div>
        <div className="mb-2 text-sm font-medium">
          {t("setup.receipt_preview", "Receipt Preview")}
        </div>
        <div className="rounded-lg border bg-background p-4 font-mono" style={{ fontSize: px(12) }}>
          <div className="text-center font-semibold" style={{ fontSize: px(14) }}>
            {businessName || "Your Business"}
          </div>
          {phone ? <div className="text-center">{phone}</div> : null}
          <div className="my-2 border-t border-dashed" />
          <div className="flex justify-between">
            <span>{t("setup.preview_item", "Item")} 1</span>
            <span>{money(8.5)}</span>
          </div>
          <div className="flex justify-between">
            <span>{t("setup.preview_item", "Item")} 2</span>
            <span>{money(4)}</span>
          </div>
          <div className="my-2 border-t border-dashed" />
          <div className="flex justify-between font-semibold">
            <span>{t("setup.preview_total", "Total")}</span>
            <span>{money(12.5)}</span>
          </div>
          <div className="text-end" style={{ fontSize: px(9) }}>
            × {v.copies}
          </div>
        </div>
      </div>
    </div>
  );
}

const UNASSIGNED = "__unassigned__";

export function KitchenStep({
  stations,
  stationsLoading,
  mapping,
  choose,
  printers,
  t,
}: {
  stations: readonly { id: string; name: string }[];
  /** Until the stations are read, no row is offered: a choice would rest on none. */
  stationsLoading: boolean;
  /** Each station's printer name as shown: the user's choice, else its current link. */
  mapping: Readonly<Record<string, string>>;
  choose: (stationId: string, printerName: string) => void;
  printers: {
    names: string[];
    loading: boolean;
    isDesktopHost: boolean;
    refresh: () => Promise<void>;
  };
  t: Translate;
}) {
  return (
    <div className="flex flex-col gap-4">
      <div>
        <div className="text-sm font-medium">{t("setup.station_mapping", "Station Mapping")}</div>
        <p className="text-sm text-muted-foreground">
          {t("setup.station_mapping_hint", "Optionally route each station to a printer.")}
        </p>
      </div>
      {stationsLoading ? (
        <p className="text-sm text-muted-foreground">{t("common.loading", "Loading...")}</p>
      ) : stations.length === 0 ? (
        <Callout>
          <p className="font-medium">{t("setup.no_stations", "No kitchen stations yet")}</p>
          <p className="text-sm">
            {t("setup.no_stations_hint", "Create stations in Settings → Kitchen to route orders.")}
          </p>
        </Callout>
      ) : printers.loading ? (
        <p className="text-sm text-muted-foreground">
          {t("setup.loading_printers", "Detecting printers…")}
        </p>
      ) : (
        stations.map((station) => {
          const current = mapping[station.id] ?? "";
          const offline = current && !printers.names.includes(current);
          return (
            <div key={station.id} className="flex items-center justify-between gap-3">
              <span className="font-medium">{station.name}</span>
              <Select
                aria-label={station.name}
                value={current || UNASSIGNED}
                onValueChange={(v) => choose(station.id, v === UNASSIGNED ? "" : v)}
                options={[
                  { value: UNASSIGNED, label: t("setup.unassigned", "Not assigned") },
                  ...(offline
                    ? [{ value: current, label: `${current} (${t("setup.offline", "offline")})` }]
                    : []),
                  ...printers.names.map((n) => ({ value: n, label: n })),
                ]}
              />
            </div>
          );
        })
      )}
      <div className="flex flex-wrap items-center gap-2 text-xs text-muted-foreground">
        <Button variant="ghost" size="sm" onClick={() => void printers.refresh()}>
          {t("setup.refresh", "Refresh")}
        </Button>
        {printers.names.length === 0
          ? printers.isDesktopHost
            ? t("setup.no_printers_hint", "You can add printers anytime in Settings → Printing.")
            : t("setup.printers_web_hint", "Printer detection is available in the desktop app.")
          : null}
      </div>
    </div>
  );
}

export interface MenuEntries {
  categories: string[];
  categoryText: string;
  items: MenuItemEntry[];
  itemName: string;
  itemPrice: string;
  itemCategory: string;
}

export function MenuStep({
  v,
  set,
  existing,
  t,
  money,
  symbol,
}: {
  v: MenuEntries;
  set: (patch: Partial<MenuEntries>) => void;
  existing: readonly string[];
  t: Translate;
  money: (n: number) => string;
  symbol: string;
}) {
  const explain = useNumberEntryMessage();
  const priceProblem = entryProblem(v.itemPrice, { decimals: 2 });
  const known = (name: string) =>
    [...existing, ...v.categories].some((c) => c.toLowerCase() === name.toLowerCase());
  const addCategory = () => {
    const name = v.categoryText.trim();
    if (!name) return;
    set({ categories: known(name) ? v.categories : [...v.categories, name], categoryText: "" });
  };
  const allCategories = [...new Set([...existing, ...v.categories])];
  const category = v.itemCategory || allCategories[0] || "";
  const addItem = () => {
    const name = v.itemName.trim();
    const price = menuPriceOf(v.itemPrice);
    if (!name || price === null || !category) return;
    set({ items: [...v.items, { name, price, category }], itemName: "", itemPrice: "" });
  };
  return (
    <div className="flex flex-col gap-5">
      <div>
        <div className="text-sm font-medium">{t("setup.categories", "Categories")}</div>
        <p className="text-xs text-muted-foreground">
          {t("setup.menu_hint", "You can add more anytime in Settings → Menu.")}
        </p>
        <div className="mt-2 flex gap-2">
          <Input
            value={v.categoryText}
            data-testid="setup-category"
            placeholder={t("setup.category_name_ph", "Category name (e.g. Drinks)")}
            onChange={(e) => set({ categoryText: e.target.value })}
            onKeyDown={(e) => e.key === "Enter" && addCategory()}
          />
          <Button variant="outline" disabled={!v.categoryText.trim()} onClick={addCategory}>
            {t("setup.add_category", "Add")}
          </Button>
        </div>
        <div className="mt-2 flex flex-wrap gap-2">
          {existing.map((c) => (
            <Badge key={c} variant="secondary">
              {c}
            </Badge>
          ))}
          {v.categories.map((c) => (
            <Badge key={c} variant="brand" className="gap-1">
              {c}
              <button
                type="button"
                aria-label={t("common.remove", "Remove")}
                onClick={() => set({ categories: v.categories.filter((x) => x !== c) })}
              >
                <X className="size-3" aria-hidden="true" />
              </button>
            </Badge>
          ))}
        </div>
      </div>
      <div>
        <div className="text-sm font-medium">{t("setup.menu_items", "Menu Items")}</div>
        {allCategories.length === 0 ? (
          <p className="text-sm text-muted-foreground">
            {t("setup.no_categories_yet", "Add a category first")} ·{" "}
            {t("setup.menu_hint", "You can add more anytime in Settings → Menu.")}
          </p>
        ) : (
          <>
            <div className="mt-2 grid gap-2 md:grid-cols-[1fr_8rem_12rem_auto]">
              <Input
                value={v.itemName}
                data-testid="setup-item-name"
                placeholder={t("setup.item_name_ph", "Item name")}
                onChange={(e) => set({ itemName: e.target.value })}
              />
              <div className="flex items-center gap-1">
                <span className="text-sm text-muted-foreground">{symbol}</span>
                <Input
                  inputMode="decimal"
                  autoComplete="off"
                  value={v.itemPrice}
                  data-testid="setup-item-price"
                  aria-invalid={priceProblem ? true : undefined}
                  placeholder={t("setup.item_price_ph", "Price")}
                  onChange={(e) => set({ itemPrice: e.target.value })}
                />
              </div>
              {priceProblem ? (
                <FormMessage className="text-xs">{explain(priceProblem)}</FormMessage>
              ) : null}
              <Select
                aria-label={t("setup.item_category", "Category")}
                value={category}
                onValueChange={(itemCategory) => set({ itemCategory })}
                options={allCategories.map((c) => ({ value: c, label: c }))}
              />
              <Button
                variant="outline"
                disabled={!v.itemName.trim() || !v.itemPrice.trim()}
                onClick={addItem}
              >
                {t("setup.add_item", "Add")}
              </Button>
            </div>
            <ul className="mt-2 divide-y text-sm">
              {v.items.map((item, i) => (
                <li key={`${item.name}-${i}`} className="flex items-center justify-between py-1">
                  <span>
                    {item.name} · <span className="text-muted-foreground">{item.category}</span>
                  </span>
                  <span className="flex items-center gap-2">
                    {money(item.price)}
                    <button
                      type="button"
                      aria-label={t("common.remove", "Remove")}
                      onClick={() => set({ items: v.items.filter((_, j) => j !== i) })}
                    >
                      <X className="size-3" aria-hidden="true" />
                    </button>
                  </span>
                </li>
              ))}
            </ul>
          </>
        )}
      </div>
    </div>
  );
}
