import { BellRing } from "lucide-react";
import { useState } from "react";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useTranslation } from "../../i18n/translation";
import { toast } from "../../shell/providers/toast";
import { Button, cn } from "../../ui";
import { PagerDialog } from "./PagerDialog";
import { useOrdersStore } from "../orders/useOrdersStore";
import { usePosStore } from "../state/usePosStore";

/** The guest pager of the live order, when the restaurant hands pagers out. */
export function PagerSelector() {
  const { t } = useTranslation();
  const enabled = useSettingsStore((s) => s.enablePager);
  const liveOrderId = usePosStore((s) => s.liveOrderId);
  const pager = useOrdersStore((s) => {
    const order = s.orders.find((o) => o.id === liveOrderId);
    return order?.pagerStatus === "assigned" ? order.pagerNumber : "";
  });
  const [open, setOpen] = useState(false);
  if (!enabled) return null;
  const press = () => {
    if (!liveOrderId)
      return toast({
        title: t("pager_needs_order_title", "Start the order first"),
        description: t(
          "pager_needs_order_desc",
          "Add an item (or select a table) before assigning a pager.",
        ),
      });
    setOpen(true);
  };
  return (
    <>
      <Button
        variant="outline"
        data-testid="pager-selector"
        className={cn(pager && "border-primary bg-primary/10")}
        onClick={press}
      >
        <BellRing className="size-4" aria-hidden="true" />
        <span className="hidden sm:inline">{pager ? `#${pager}` : t("pager_button", "Pager")}</span>
      </Button>
      {liveOrderId && <PagerDialog orderId={liveOrderId} open={open} onOpenChange={setOpen} />}
    </>
  );
}
