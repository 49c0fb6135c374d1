import { useEffect, useRef, useState } from "react";
import { useLoyaltyStore } from "../../pos/loyalty/useLoyaltyStore";
import type { LoyaltySettings } from "../../pos/loyalty/loyaltySettingsApi";
import { usePermission } from "../../shell/access/usePermission";
import { messageOf } from "../../shell/errorMessage";
import { useTranslation } from "../../i18n/translation";
import { toastError } from "../../shell/providers/toast";
import { Callout, Checkbox, SearchInput, Select, cn } from "../../ui";
import {
  LOYALTY_NUMBERS,
  PAYMENT_METHODS,
  committedNumber,
  matching,
  refilledTexts,
  textsOf,
  toggled,
  type LoyaltyNumberField,
  type LoyaltyPatch,
  type LoyaltyTexts,
} from "../loyalty/loyaltyFields";
import { NumericRow, SettingRow, SwitchRow } from "../settingRows";
import { Panel, SectionFrame } from "./SectionFrame";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";

function Picker({
  title,
  hint,
  options,
  selected,
  onChange,
  testId,
}: {
  title: string;
  hint: string;
  options: { id: string; name?: string }[];
  selected: string[];
  onChange: (ids: string[]) => void;
  testId: string;
}) {
  const { t } = useTranslation();
  const [search, setSearch] = useState("");
  const shown = matching(options, search);
  return (
    <div className="flex min-w-0 flex-1 flex-col gap-2" data-testid={testId}>
      <div className="text-sm font-medium">{title}</div>
      <div className="text-xs text-muted-foreground">{hint}</div>
      <SearchInput
        value={search}
        placeholder={t("common.search", "Search")}
        onChange={(e) => setSearch(e.target.value)}
      />
      <div className="max-h-48 overflow-y-auto rounded-md border p-2">
        {shown.length === 0 ? (
          <div className="text-sm text-muted-foreground">—</div>
        ) : (
          shown.map((o) => (
            <Checkbox
              key={o.id}
              checked={selected.includes(o.id)}
              onCheckedChange={() => onChange(toggled(selected, o.id))}
              label={o.name ?? o.id}
            />
          ))
        )}
      </div>
      {selected.length > 0 ? (
        <div className="text-xs text-muted-foreground">{selected.length} selected</div>
      ) : null}
    </div>
  );
}

export default function LoyaltySection() {
  const { t } = useTranslation();
  const { check, isMounted } = usePermission();
  const settings = useLoyaltyStore((s) => s.settings);
  const updateSettings = useLoyaltyStore((s) => s.updateSettings);
  const products = useCatalogueStore((s) => s.products);
  const categories = useCatalogueStore((s) => s.categories);
  const [texts, setTexts] = useState<LoyaltyTexts | null>(settings ? textsOf(settings) : null);
  // The record the texts were last filled from.
  const filledFrom = useRef(settings);

  useEffect(() => {
    if (!settings) return;
    const before = filledFrom.current;
    filledFrom.current = settings;
    setTexts((texts) => refilledTexts(texts, before, settings));
  }, [settings]);

  if (!isMounted) return null;
  if (!check("loyalty.settings"))
    return <Callout tone="destructive">{t("common.access_denied", "Access Denied")}</Callout>;
  if (!settings || !texts) return <div>{t("common.loading", "Loading...")}</div>;

  const save = (patch: LoyaltyPatch) =>
    updateSettings(patch).catch((error) =>
      toastError(t("common.error", "Error"), messageOf(error)),
    );
  const off = !settings.enabled;

  const modeOptions = [
    { value: "all", label: t("settings.loyalty_mode_all", "All products") },
    { value: "include", label: t("settings.loyalty_mode_include", "Only selected") },
    { value: "exclude", label: t("settings.loyalty_mode_exclude", "All except selected") },
  ];
  const switchRow = (
    field: keyof LoyaltySettings,
    key: string,
    title: string,
    description: string,
    dimmed = off,
  ) => (
    <SwitchRow
      textKey={key}
      title={title}
      description={description}
      checked={settings[field] === true}
      dimmed={dimmed}
      testId={`loyalty-${field}`}
      onCheckedChange={(on) => save({ [field]: on })}
    />
  );
  const numberRow = (field: LoyaltyNumberField, dimmed = off) => {
    const n = LOYALTY_NUMBERS.find((x) => x.field === field)!;
    const commit = () => {
      const value = committedNumber(texts[field], n.min);
      if (value === null) return;
      // The field shows what it saves; the answer refills only what it changed.
      setTexts({ ...texts, [field]: String(value) });
      void save({ [field]: value });
    };
    const unit = t(n.unitKey, n.unit);
    return (
      <NumericRow
        id={`loyalty-${field}`}
        title={t(n.key, n.title)}
        description={t(`${n.key}_desc`, n.description)}
        value={texts[field]}
        min={n.min}
        max={n.max}
        step={n.step}
        unit={unit || undefined}
        dimmed={dimmed}
        onChange={(text) => setTexts({ ...texts, [field]: text })}
        onCommit={commit}
      />
    );
  };
  const modeRow = (
    modeField: "earnProductMode" | "redeemProductMode",
    key: string,
    title: string,
    description: string,
  ) => (
    <SettingRow
      title={t(key, title)}
      description={t(`${key}_desc`, description)}
      dimmed={off}
      control={
        <Select
          aria-label={t(key, title)}
          value={settings[modeField]}
          options={modeOptions}
          onValueChange={(value) => save({ [modeField]: value })}
        />
      }
    />
  );
  const pickers = (
    mode: string,
    productField: "earnProductIds" | "redeemProductIds",
    categoryField: "earnCategoryIds" | "redeemCategoryIds",
    hints: [string, string],
    hintText: string,
  ) =>
    !off && mode !== "all" ? (
      <div className="flex flex-col gap-4 py-3 md:flex-row">
        <Picker
          title={t("settings.loyalty_products", "Products")}
          hint={t(hints[0], hintText)}
          options={products}
          selected={settings[productField]}
          onChange={(ids) => save({ [productField]: ids })}
          testId={`loyalty-${productField}`}
        />
        <Picker
          title={t("settings.loyalty_categories", "Categories")}
          hint={t(hints[1], hintText)}
          options={categories}
          selected={settings[categoryField]}
          onChange={(ids) => save({ [categoryField]: ids })}
          testId={`loyalty-${categoryField}`}
        />
      </div>
    ) : null;
  const chips = (
    field: "earnEligiblePaymentMethods" | "redeemEligiblePaymentMethods",
    key: string,
    title: string,
  ) => (
    <div className={cn("py-3", off && "pointer-events-none opacity-50")} aria-disabled={off}>
      <div className="text-sm font-medium">{t(key, title)}</div>
      <div className="text-xs text-muted-foreground">
        {t("settings.loyalty_payments_hint", "Empty = all methods eligible.")}
      </div>
      <div className="mt-2 flex flex-wrap gap-2">
        {PAYMENT_METHODS.map((m) => {
          const on = settings[field].includes(m);
          return (
            <button
              key={m}
              type="button"
              aria-pressed={on}
              disabled={off}
              onClick={() => save({ [field]: toggled(settings[field], m) })}
              className={cn(
                "rounded-full border px-3 py-1 text-sm",
                on ? "border-primary bg-primary text-primary-foreground" : "bg-background",
              )}
            >
              {t(m, m === "cash" ? "Cash" : m === "card" ? "Card" : m)}
            </button>
          );
        })}
      </div>
    </div>
  );

  return (
    <SectionFrame title={t("settings.tab_loyalty", "Loyalty Program")}>
      <Panel title={t("settings.loyalty_general", "General")}>
        {switchRow(
          "enabled",
          "settings.loyalty_enabled",
          "Enable Loyalty Program",
          "Customers earn points on paid orders and redeem them like store credit. Off by default — nothing changes until enabled.",
          false,
        )}
        {numberRow("earnRate")}
        {numberRow("redeemRate")}
        {numberRow("minRedeemPoints")}
        {numberRow("maxRedeemPerOrder")}
        {numberRow("reservationTtlMinutes")}
        {switchRow(
          "showOnReceipt",
          "settings.loyalty_show_receipt",
          "Show on Receipt",
          "Print points earned/redeemed and balances on customer receipts.",
        )}
        {switchRow(
          "printRemainingPoints",
          "settings.loyalty_print_remaining",
          "Print Remaining Points on Receipt",
          "Include the customer's points balance on receipts. When off, points earned/redeemed still print but the balance is hidden.",
          off || !settings.showOnReceipt,
        )}
        {switchRow(
          "expirationEnabled",
          "settings.loyalty_expiration",
          "Expire Points",
          "Unspent points expire after a period. A nightly job expires oldest-first (FIFO).",
        )}
        {numberRow("expirationDays", off || !settings.expirationEnabled)}
      </Panel>
      <Panel
        title={t("settings.loyalty_basis", "Earning Basis")}
        description={t(
          "settings.loyalty_basis_hint",
          "Points start from the eligible item subtotal. Choose exactly which components count.",
        )}
      >
        {switchRow(
          "earnIncludeTax",
          "settings.loyalty_include_tax",
          "Include Tax",
          "Earn on tax as well as items (after tax).",
        )}
        {switchRow(
          "earnIncludeServiceCharge",
          "settings.loyalty_include_service",
          "Include Service Charge",
          "Earn on service charges.",
        )}
        {switchRow(
          "earnIncludeDelivery",
          "settings.loyalty_include_delivery",
          "Include Delivery Fee",
          "Earn on delivery fees.",
        )}
        {switchRow(
          "earnAfterCoupons",
          "settings.loyalty_after_coupons",
          "After Coupons",
          "Earn on the discounted amount after coupons/promotions.",
        )}
        {switchRow(
          "earnAfterManualDiscounts",
          "settings.loyalty_after_manual",
          "After Manual Discounts",
          "Earn on the amount after manual discounts.",
        )}
      </Panel>
      <Panel title={t("settings.loyalty_eligibility", "Eligibility & Exclusions")}>
        {switchRow(
          "excludeGiftCards",
          "settings.loyalty_exclude_gift",
          "Exclude Gift Cards",
          "Never earn points on gift-card sales.",
        )}
        {modeRow(
          "earnProductMode",
          "settings.loyalty_earn_products",
          "Earning Products",
          "Which products/categories earn points.",
        )}
        {pickers(
          settings.earnProductMode,
          "earnProductIds",
          "earnCategoryIds",
          ["settings.loyalty_products_hint", "settings.loyalty_categories_hint"],
          "Applied to earning",
        )}
        {modeRow(
          "redeemProductMode",
          "settings.loyalty_redeem_products",
          "Redeemable On",
          "Which products/categories allow redemption.",
        )}
        {pickers(
          settings.redeemProductMode,
          "redeemProductIds",
          "redeemCategoryIds",
          ["settings.loyalty_products_redeem_hint", "settings.loyalty_categories_redeem_hint"],
          "Applied to redemption",
        )}
        {chips(
          "earnEligiblePaymentMethods",
          "settings.loyalty_earn_payments",
          "Eligible Payment Methods — Earning",
        )}
        {chips(
          "redeemEligiblePaymentMethods",
          "settings.loyalty_redeem_payments",
          "Eligible Payment Methods — Redemption",
        )}
      </Panel>
    </SectionFrame>
  );
}
