import { Bike } from "lucide-react";
import { useEffect, useMemo } from "react";
import { useShallow } from "zustand/react/shallow";
import { useLivreurStore } from "../../livreurs/useLivreurStore";
import { useTranslation } from "../../i18n/translation";
import { Button, cn } from "../../ui";
import { LockOr } from "../core/LockOr";
import { StaffPickerDialog } from "../core/StaffPickerDialog";
import { useTillGuard } from "../core/tillRights";
import { usePosStore } from "../state/usePosStore";

/**
 * The delivery's driver; a member without the right to assign one reads which right that takes.
 * Its open flag is the cart store's, so that the cart panel and the delivery flow can open it too.
 */
export function DriverPicker() {
  const { t } = useTranslation();
  const { allowed, check, locked } = useTillGuard();
  const livreurs = useLivreurStore((s) => s.livreurs);
  const pos = usePosStore(
    useShallow((s) => ({
      selected: s.selectedLivreur,
      open: s.livreurPickerOpen,
      setOpen: s.setLivreurPickerOpen,
      setSelected: s.setSelectedLivreur,
    })),
  );
  useEffect(() => {
    void useLivreurStore.getState().fetchLivreurs(true);
  }, []);
  const staff = useMemo(
    () => livreurs.map((l) => ({ id: l.id, name: l.name, detail: l.phone })),
    [livreurs],
  );
  const mayAssign = check("livreur_assign");
  return (
    <>
      <Button
        variant="outline"
        data-testid="driver-picker"
        className={cn(pos.selected && "border-primary bg-primary/10")}
        onClick={() => allowed("livreur_assign") && pos.setOpen(true)}
      >
        <LockOr icon={Bike} locked={locked("livreur_assign")} />
        <span className="hidden truncate sm:inline">
          {pos.selected?.name ?? t("driver", "Driver")}
        </span>
      </Button>
      <StaffPickerDialog
        open={pos.open && mayAssign}
        onOpenChange={pos.setOpen}
        title={t("assign_livreur_title", "Assign Livreur (Driver)")}
        empty={t(
          "no_active_drivers",
          "No active drivers found. Add livreurs in the Management section.",
        )}
        staff={staff}
        selectedId={pos.selected?.id ?? null}
        onChoose={(l) =>
          pos.setSelected(
            l
              ? { id: l.id, name: l.name, phone: livreurs.find((x) => x.id === l.id)?.phone ?? "" }
              : null,
          )
        }
        accent="primary"
      />
    </>
  );
}
