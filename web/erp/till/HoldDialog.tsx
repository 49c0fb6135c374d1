import { Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { messageOf } from "../../shell/errorMessage";
import { useTranslation } from "../../i18n/translation";
import { toast, toastError } from "../../shell/providers/toast";
import { Button, FormDialog, Input, Spinner } from "../../ui";
import { retailSalesApi, type HeldSale } from "./retailSalesApi";

export type HoldMode = "park" | "list";

/** Parks the basket under a name, or lists the parked ones to resume or discard. */
export function HoldDialog({
  mode,
  onClose,
  onPark,
  onResume,
}: {
  mode: HoldMode | null;
  onClose(): void;
  onPark(label: string): Promise<void>;
  onResume(sale: HeldSale): void;
}) {
  const { t } = useTranslation();
  const [label, setLabel] = useState("");
  const [held, setHeld] = useState<HeldSale[] | null>(null);
  const [busy, setBusy] = useState(false);

  const reload = () => {
    setHeld(null);
    retailSalesApi.listHeld().then(setHeld, () => setHeld([]));
  };
  useEffect(() => {
    setLabel("");
    if (mode === "list") reload();
  }, [mode]);

  const park = async () => {
    setBusy(true);
    try {
      await onPark(label.trim() || t("erp.hold.unnamed", "Held sale"));
    } catch (error) {
      toastError(t("erp.hold.park_failed", "Could not hold the sale"), messageOf(error));
    } finally {
      setBusy(false);
    }
  };

  const resume = async (id: string) => {
    try {
      const sale = await retailSalesApi.getOne(id);
      if (sale.items.length === 0) {
        toast({
          title: t("erp.hold.empty", "That held sale has no items"),
          variant: "destructive",
        });
        return;
      }
      onResume(sale);
    } catch (error) {
      toastError(t("erp.hold.resume_failed", "Could not resume that sale"), messageOf(error));
    }
  };

  const discard = async (id: string) => {
    try {
      await retailSalesApi.discard(id);
      reload();
    } catch (error) {
      toastError(t("erp.hold.discard_failed", "Could not discard that sale"), messageOf(error));
    }
  };

  return (
    <FormDialog
      open={mode !== null}
      onOpenChange={(open) => !open && onClose()}
      size="md"
      data-testid="hold-dialog"
      title={
        mode === "park"
          ? t("erp.hold.park_title", "Hold this sale")
          : t("erp.hold.list_title", "Held sales")
      }
      description={
        mode === "park"
          ? t("erp.hold.park_desc", "Park the basket so you can serve the next customer.")
          : t("erp.hold.list_desc", "Bring a parked basket back to the till.")
      }
    >
      {mode === "park" ? (
        <div className="flex gap-2">
          <Input
            autoFocus
            value={label}
            onChange={(e) => setLabel(e.target.value)}
            onKeyDown={(e) => e.key === "Enter" && void park()}
            placeholder={t("erp.hold.label_placeholder", "Name it — e.g. “blue coat”")}
            data-testid="hold-label"
          />
          <Button onClick={() => void park()} loading={busy} data-testid="hold-park">
            {t("erp.hold.park", "Hold")}
          </Button>
        </div>
      ) : held === null ? (
        <Spinner />
      ) : held.length === 0 ? (
        <p className="text-sm text-muted-foreground">{t("erp.hold.none", "Nothing is on hold.")}</p>
      ) : (
        <ul className="flex max-h-80 flex-col divide-y divide-border overflow-auto">
          {held.map((sale) => (
            <li key={sale.id} className="flex items-center gap-2 py-2" data-testid="held-sale">
              <div className="min-w-0 flex-1">
                <p className="truncate font-medium">{sale.label}</p>
                <p className="text-sm text-muted-foreground">
                  {t("erp.hold.item_count", "{{count}} lines", { count: sale.items.length })}
                </p>
              </div>
              <Button size="sm" onClick={() => void resume(sale.id)} data-testid="held-resume">
                {t("erp.hold.resume", "Resume")}
              </Button>
              <Button
                size="icon"
                variant="ghost"
                aria-label={t("erp.hold.discard", "Discard")}
                onClick={() => void discard(sale.id)}
              >
                <Trash2 className="size-4" aria-hidden="true" />
              </Button>
            </li>
          ))}
        </ul>
      )}
    </FormDialog>
  );
}
