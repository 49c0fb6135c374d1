import { Archive } from "lucide-react";
import { useRef, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useTranslation } from "../../i18n/translation";
import { toast, toastError } from "../../shell/providers/toast";
import { Button, ConfirmDialog, Spinner, cn } from "../../ui";
import { drawerFailureText, pulseDrawer } from "./drawerOpening";
import { DrawerPinDialog } from "./DrawerPinDialog";
import { LockOr } from "../core/LockOr";
import { signedInUser } from "../core/signedInUser";
import { useTillGuard } from "../core/tillRights";

/** The cart's Drawer button: at once, after a confirmation, or behind the cashier's PIN. */
export function DrawerButton() {
  const { t } = useTranslation();
  const { allowed, locked } = useTillGuard();
  const settings = useSettingsStore(
    useShallow((s) => ({
      enabled: s.cashDrawerEnabled,
      requirePin: s.cashDrawerRequirePin,
      confirmFirst: s.cashDrawerConfirmBeforeManual,
    })),
  );
  const [pinOpen, setPinOpen] = useState(false);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [opening, setOpening] = useState(false);
  const running = useRef(false);

  const openNow = async () => {
    if (running.current) return;
    running.current = true;
    setOpening(true);
    const cashier = signedInUser();
    const failed = t("cash_drawer_open_failed", "Failed to open the cash drawer.");
    try {
      await pulseDrawer(
        { source: "manual", cashierId: cashier.id, cashierName: cashier.name },
        t("cash_drawer_not_ready", "The cash drawer is switched off or not connected."),
      );
      toast({ title: t("cash_drawer_opened", "Cash Drawer Opened") });
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      toastError(t("cash_drawer_error", "Drawer Error"), drawerFailureText(failed, message));
    } finally {
      running.current = false;
      setOpening(false);
    }
  };

  const press = () => {
    if (!allowed("pos_open_drawer")) return;
    if (!settings.enabled)
      return toast({
        title: t("cash_drawer_disabled", "Cash Drawer Disabled"),
        description: t(
          "cash_drawer_disabled_desc",
          "Enable the cash drawer in Settings → Cash Drawer.",
        ),
      });
    if (settings.requirePin) return setPinOpen(true);
    if (settings.confirmFirst) return setConfirmOpen(true);
    void openNow();
  };

  return (
    <>
      <Button
        variant="outline"
        data-testid="cart-drawer"
        disabled={opening}
        className={cn(!settings.enabled && "opacity-60")}
        onClick={press}
      >
        {opening ? (
          <Spinner size="sm" />
        ) : (
          <LockOr icon={Archive} locked={locked("pos_open_drawer")} />
        )}
        {t("open_drawer", "Drawer")}
      </Button>
      <DrawerPinDialog open={pinOpen} onOpenChange={setPinOpen} />
      <ConfirmDialog
        open={confirmOpen}
        onOpenChange={setConfirmOpen}
        title={t("cash_drawer_confirm_title", "Open Cash Drawer?")}
        description={t(
          "cash_drawer_confirm_desc",
          "This will send an open command to the cash drawer. Continue?",
        )}
        cancelLabel={t("cancel", "Cancel")}
        confirmLabel={t("open_drawer", "Drawer")}
        onConfirm={() => void openNow()}
      />
    </>
  );
}
