import { Bike, Check, ShoppingBag, Utensils, type LucideIcon } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "../../i18n/translation";
import { Button, cn, Dialog, DialogContent, DialogHeader, DialogTitle } from "../../ui";
import { usePosStore, type PosOrderType } from "../state/usePosStore";

const ORDER_TYPES: readonly {
  id: PosOrderType;
  label: [string, string];
  description: [string, string];
  Icon: LucideIcon;
}[] = [
  {
    id: "dine-in",
    label: ["dine_in", "Dine In"],
    description: ["order_type_dinein_desc", "Service at the table"],
    Icon: Utensils,
  },
  {
    id: "takeaway",
    label: ["takeaway", "Takeaway"],
    description: ["order_type_takeaway_desc", "Picked up at the counter"],
    Icon: ShoppingBag,
  },
  {
    id: "delivery",
    label: ["delivery", "Delivery"],
    description: ["order_type_delivery_desc", "Delivered to customer's address"],
    Icon: Bike,
  },
];

/** Dine in, takeaway or delivery; the store frees the table or the driver that no longer fits. */
export function OrderTypeSelector() {
  const { t } = useTranslation();
  const orderType = usePosStore((s) => s.orderType);
  const setOrderType = usePosStore((s) => s.setOrderType);
  const [open, setOpen] = useState(false);
  const current = ORDER_TYPES.find((o) => o.id === orderType) ?? ORDER_TYPES[0];
  return (
    <>
      <Button variant="outline" data-testid="order-type" onClick={() => setOpen(true)}>
        <current.Icon className="size-4" aria-hidden="true" />
        <span className="hidden sm:inline">{t(...current.label)}</span>
      </Button>
      <Dialog open={open} onOpenChange={setOpen}>
        <DialogContent size="sm" aria-describedby={undefined}>
          <DialogHeader>
            <DialogTitle>{t("order_type", "Order Type")}</DialogTitle>
          </DialogHeader>
          <div className="flex flex-col gap-2">
            {ORDER_TYPES.map(({ id, label, description, Icon }) => (
              <button
                key={id}
                type="button"
                aria-pressed={id === current.id}
                onClick={() => {
                  setOrderType(id);
                  setOpen(false);
                }}
                className={cn(
                  "flex items-center gap-3 rounded-lg border p-3 text-start",
                  id === current.id
                    ? "border-primary bg-primary/5"
                    : "border-border hover:bg-accent",
                )}
              >
                <Icon className="size-5 shrink-0" aria-hidden="true" />
                <span className="flex flex-1 flex-col">
                  <span className="font-medium">{t(...label)}</span>
                  <span className="text-xs text-muted-foreground">{t(...description)}</span>
                </span>
                {id === current.id && <Check className="size-4 text-primary" aria-hidden="true" />}
              </button>
            ))}
          </div>
        </DialogContent>
      </Dialog>
    </>
  );
}
