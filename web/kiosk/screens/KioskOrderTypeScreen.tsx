import { ShoppingBag, Truck, Utensils, type LucideIcon } from "lucide-react";
import { useEffect } from "react";
import { usePosStore, type PosOrderType } from "../../pos/state/usePosStore";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useTranslation } from "../../i18n/translation";
import { useKioskSessionStore } from "../kioskSession";
import { KioskBackButton, START_BRAND, useBrand } from "../kioskParts";

interface KioskOrderType {
  type: PosOrderType;
  icon: LucideIcon;
  label: [string, string];
  description: [string, string];
}

const ORDER_TYPES: KioskOrderType[] = [
  {
    type: "dine-in",
    icon: Utensils,
    label: ["dine_in", "Dine In"],
    description: ["order_type_dinein_desc", "Service at the table"],
  },
  {
    type: "takeaway",
    icon: ShoppingBag,
    label: ["takeaway", "Takeaway"],
    description: ["order_type_takeaway_desc", "Picked up at the counter"],
  },
  {
    type: "delivery",
    icon: Truck,
    label: ["delivery", "Delivery"],
    description: ["order_type_delivery_desc", "Delivered to customer's address"],
  },
];

export function KioskOrderTypeScreen() {
  const { t } = useTranslation();
  const enabled = useSettingsStore((s) => s.kiosk?.enabledOrderTypes) ?? [];
  const brand = useBrand(START_BRAND);
  const types = enabled
    .map((type) => ORDER_TYPES.find((o) => o.type === type))
    .filter((o): o is KioskOrderType => o !== undefined);
  const choose = (type: PosOrderType) => {
    usePosStore.getState().setOrderType(type);
    useKioskSessionStore.getState().setStep("MENU");
  };
  const only = types.length === 1 ? types[0].type : null;
  useEffect(() => {
    if (only) choose(only);
  }, [only]);
  return (
    <div className="kiosk-screen kiosk-order-type">
      <header className="kiosk-header">
        <KioskBackButton
          label={t("common.back", "Back")}
          onClick={() => useKioskSessionStore.getState().setStep("START")}
        />
        <h1 className="kiosk-title">{t("order_type", "Order Type")}</h1>
      </header>
      <div
        className="kiosk-type-cards"
        style={{ gridTemplateColumns: `repeat(${Math.max(1, types.length)}, minmax(0, 1fr))` }}
      >
        {types.map(({ type, icon: Icon, label, description }) => (
          <button
            key={type}
            type="button"
            className="kiosk-type-card"
            data-testid={`kiosk-type-${type}`}
            style={{ ["--kiosk-card-hover" as string]: brand }}
            onClick={() => choose(type)}
          >
            <Icon className="h-16 w-16" style={{ color: brand }} />
            <strong>{t(label[0], label[1])}</strong>
            <span className="kiosk-muted">{t(description[0], description[1])}</span>
          </button>
        ))}
      </div>
      <footer className="kiosk-muted kiosk-footer">
        {t("kiosk.premium_experience", "Quenzo Premium Kiosk Experience")}
      </footer>
    </div>
  );
}
