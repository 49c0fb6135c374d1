import { Percent } from "lucide-react";
import { useEffect, useState, type ComponentProps, type ReactNode } from "react";
import type { PromotionValues } from "../pos/state/promotionsApi";
import { PROMOTION_TYPES, type Promotion, type PromotionType } from "../pos/core/promotionTypes";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useTranslation } from "../i18n/translation";
import {
  Button,
  cn,
  DatePicker,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Field,
  Input,
  Label,
  Select,
  Switch,
} from "../ui";
import {
  canSave,
  draftOf,
  ORDER_TYPES,
  valuesOf,
  withDiscountType,
  withType,
  withValue,
  type OrderTypeChoice,
  type PromotionDraft,
} from "./promotionEditor";
import { TYPE_LABELS } from "./promotionTypeStyle";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";

type TextKey =
  "name" | "priority" | "usageLimit" | "usagePerCustomer" | "buyQty" | "getQty" | "minOrderAmount";

export interface PromotionModalProps {
  isOpen: boolean;
  onClose: () => void;
  promotion: Promotion | null;
  onSave: (values: PromotionValues) => Promise<void>;
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-3 rounded-xl border bg-muted/30 p-4">
      <h3 className="text-sm font-semibold">{title}</h3>
      {children}
    </section>
  );
}

/** The catalogue's products as toggle chips. */
function ProductChips({
  label,
  selected,
  onChange,
}: {
  label: string;
  selected: string[];
  onChange: (ids: string[]) => void;
}) {
  const products = useCatalogueStore((s) => s.products);
  const toggle = (id: string) =>
    onChange(selected.includes(id) ? selected.filter((x) => x !== id) : [...selected, id]);
  return (
    <div className="flex flex-col gap-2">
      <Label>{label}</Label>
      <div className="flex max-h-40 flex-wrap gap-2 overflow-y-auto" data-testid="product-chips">
        {products.map((p) => {
          const on = selected.includes(p.id);
          return (
            <button
              key={p.id}
              type="button"
              aria-pressed={on}
              onClick={() => toggle(p.id)}
              className={cn(
                "rounded-full border px-3 py-1 text-xs font-medium transition-colors",
                on ? "border-primary bg-primary text-primary-foreground" : "bg-background",
              )}
            >
              {p.name}
            </button>
          );
        })}
      </div>
    </div>
  );
}

/** Creates or edits one promotion of any type. */
export function PromotionModal({ isOpen, onClose, promotion, onSave }: PromotionModalProps) {
  const { t } = useTranslation();
  const currencySymbol = useSettingsStore((s) => s.currencySymbol);
  const [draft, setDraft] = useState<PromotionDraft>(() => draftOf(promotion));
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (isOpen) {
      setDraft(draftOf(promotion));
      setSaving(false);
    }
  }, [isOpen, promotion]);

  const set = (patch: Partial<PromotionDraft>) => setDraft((d) => ({ ...d, ...patch }));

  /** A text field of the draft; numbers are read when saving. */
  const entry = (
    key: TextKey,
    label: string,
    testId: string,
    props: ComponentProps<typeof Input> = {},
  ) => (
    <Field label={label}>
      <Input
        data-testid={testId}
        value={draft[key]}
        onChange={(e) => set({ [key]: e.target.value })}
        {...props}
      />
    </Field>
  );
  const whole = { inputMode: "numeric" } as const;
  const amount = { inputMode: "decimal", placeholder: "0.00" } as const;
  const limit = { ...whole, placeholder: t("promotions.unlimited_desc", "0 for unlimited") };

  const save = async () => {
    if (!canSave(draft) || saving) return;
    setSaving(true);
    try {
      await onSave(valuesOf(draft));
    } finally {
      setSaving(false);
    }
  };

  const typeOptions = PROMOTION_TYPES.map((type) => ({
    value: type,
    label: t(TYPE_LABELS[type].key, TYPE_LABELS[type].text),
  }));
  const orderTypeOptions: { value: OrderTypeChoice; label: string }[] = [
    { value: "all", label: t("all_types", "All Types") },
    { value: ORDER_TYPES[0], label: t("dine_in", "Dine In") },
    { value: ORDER_TYPES[1], label: t("takeaway", "Takeaway") },
    { value: ORDER_TYPES[2], label: t("delivery", "Delivery") },
  ];

  const valueInput = (label: string) => (
    <Field label={label}>
      <Input
        {...amount}
        data-testid="promo-value"
        value={draft.value}
        onChange={(e) => setDraft((d) => withValue(d, e.target.value))}
      />
    </Field>
  );

  // Product specific and coupon: the value with its "%" / currency toggle.
  const toggledValue = (
    <div className="flex items-end gap-2">
      <div className="flex-1">{valueInput(t("discount_value", "Discount Value"))}</div>
      <div className="flex rounded-lg border p-0.5" role="group">
        {(
          [
            ["percent", "%"],
            ["fixed", currencySymbol],
          ] as const
        ).map(([kind, text]) => {
          const on =
            kind === "percent" ? draft.discountType !== "fixed" : draft.discountType === "fixed";
          return (
            <Button
              key={kind}
              size="sm"
              variant={on ? "default" : "ghost"}
              aria-pressed={on}
              data-testid={`promo-discount-${kind}`}
              onClick={() => setDraft((d) => withDiscountType(d, kind))}
            >
              {text}
            </Button>
          );
        })}
      </div>
    </div>
  );

  const productChips = (label: string) => (
    <ProductChips
      label={label}
      selected={draft.productIds}
      onChange={(productIds) => set({ productIds })}
    />
  );

  let configuration: ReactNode;
  switch (draft.type) {
    case "discount_fixed":
    case "discount_percent":
      configuration = (
        <>
          {valueInput(
            draft.type === "discount_fixed"
              ? t("value_amount", "Fixed Amount")
              : t("value_percentage", "Percentage (%)"),
          )}
          <div className="flex flex-col gap-2 rounded-lg border bg-background p-3">
            <span className="text-sm font-medium">{t("applicable_to", "Applicable To")}</span>
            {productChips(t("select_products", "Select Products"))}
            {draft.productIds.length === 0 ? (
              <p className="text-xs text-muted-foreground">
                {"*" + t("all_items_hint", "Empty means all items (Global)")}
              </p>
            ) : null}
          </div>
        </>
      );
      break;
    case "product_discount":
      configuration = (
        <>
          {toggledValue}
          {productChips(t("select_products", "Select Products"))}
        </>
      );
      break;
    case "coupon":
      configuration = (
        <>
          <Field label={t("coupon_code", "Coupon Code")}>
            <Input
              data-testid="promo-coupon-code"
              placeholder="SAVE20"
              className="font-mono uppercase"
              value={draft.couponCode}
              onChange={(e) => set({ couponCode: e.target.value.toUpperCase() })}
            />
          </Field>
          {toggledValue}
        </>
      );
      break;
    case "buy_x_get_y":
      configuration = (
        <>
          <p className="text-sm font-medium">{t("bxgy_config", "Buy X Get Y Config")}</p>
          <div className="grid grid-cols-2 gap-3">
            {entry("buyQty", t("buy_quantity", "Buy (X)"), "promo-buy-qty", whole)}
            {entry("getQty", t("get_quantity", "Get (Y)"), "promo-get-qty", whole)}
          </div>
          {productChips(t("products_eligible", "Eligible Products"))}
          <p className="text-xs text-muted-foreground">
            {"*" +
              t("bxgy_desc_hint", "Customers must have items matching these selections in cart.")}
          </p>
        </>
      );
      break;
  }

  return (
    <Dialog open={isOpen} onOpenChange={(open) => !open && onClose()}>
      <DialogContent
        size="lg"
        data-testid="promotion-modal"
        className="max-h-[90vh] overflow-y-auto"
      >
        <DialogHeader className="flex-row items-center gap-3">
          <span
            className={cn(
              "flex size-10 shrink-0 items-center justify-center rounded-lg",
              draft.isActive ? "bg-blue-100 text-blue-600" : "bg-muted text-muted-foreground",
            )}
          >
            <Percent className="size-5" aria-hidden="true" />
          </span>
          <div className="flex flex-col gap-1">
            <DialogTitle>
              {promotion
                ? t("edit_promotion", "Edit Promotion")
                : t("new_promotion", "New Campaign")}
            </DialogTitle>
            <DialogDescription>
              {t("promotion_modal_desc", "Define rules and discounts for this campaign.")}
            </DialogDescription>
          </div>
        </DialogHeader>

        <div className="flex flex-col gap-4">
          <div className="grid items-end gap-3 sm:grid-cols-[1fr_auto]">
            {entry("name", t("promotion_name", "Campaign Name"), "promo-name", {
              placeholder: t("promo_name_placeholder", "e.g. Summer Special 2024"),
            })}
            <Switch
              data-testid="promo-active"
              label={t("status", "Status")}
              checked={draft.isActive}
              onCheckedChange={(isActive) => set({ isActive })}
            />
          </div>
          <div className="grid gap-3 sm:grid-cols-2">
            <Field label={t("promotion_type", "Promotion Type")}>
              <Select
                value={draft.type}
                onValueChange={(type) => setDraft((d) => withType(d, type as PromotionType))}
                options={typeOptions}
              />
            </Field>
            {entry("priority", t("priority", "Priority"), "promo-priority", whole)}
          </div>

          <Section title={t("configuration", "Configuration")}>{configuration}</Section>

          <Section title={t("rules_conditions", "Activation Rules")}>
            <div className="grid gap-3 sm:grid-cols-2">
              {entry(
                "minOrderAmount",
                t("min_order_amount", "Min. Order Amount"),
                "promo-min-order",
                amount,
              )}
              <Field label={t("order_type", "Order Type")}>
                <Select
                  value={draft.orderType}
                  onValueChange={(orderType) => set({ orderType: orderType as OrderTypeChoice })}
                  options={orderTypeOptions}
                />
              </Field>
              {entry(
                "usageLimit",
                t("promotions.usage_limit_global", "Usage Limit (Global)"),
                "promo-usage-limit",
                limit,
              )}
              {entry(
                "usagePerCustomer",
                t("promotions.usage_limit_customer", "Usage Per Customer"),
                "promo-usage-customer",
                limit,
              )}
              <div className="flex flex-col gap-2">
                <Label>{t("start_date", "Start Date")}</Label>
                <DatePicker
                  value={draft.startDate}
                  onChange={(startDate) => set({ startDate })}
                  placeholder={t("promotions.filters.pick_date", "Pick a date")}
                />
              </div>
              <div className="flex flex-col gap-2">
                <Label>{t("end_date", "End Date")}</Label>
                <DatePicker
                  value={draft.endDate}
                  onChange={(endDate) => set({ endDate })}
                  placeholder={t("promotions.filters.pick_date", "Pick a date")}
                />
              </div>
            </div>
          </Section>

          <div className="flex flex-wrap gap-6">
            <Switch
              label={t("stackable_promotion", "Stackable")}
              checked={draft.stackable}
              onCheckedChange={(stackable) => set({ stackable })}
            />
            <Switch
              label={t("auto_apply", "Auto Apply")}
              checked={draft.autoApply}
              onCheckedChange={(autoApply) => set({ autoApply })}
            />
          </div>
        </div>

        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button
            data-testid="promo-save"
            loading={saving}
            disabled={!canSave(draft)}
            onClick={() => void save()}
          >
            {t("common.save_changes", "Save")}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
