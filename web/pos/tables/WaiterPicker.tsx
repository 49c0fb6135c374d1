import { UserRound } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "../../i18n/translation";
import { Button, cn } from "../../ui";
import { useWaiterStore } from "../../waiters/useWaiterStore";
import { LockOr } from "../core/LockOr";
import { StaffPickerDialog } from "../core/StaffPickerDialog";
import { useTillGuard } from "../core/tillRights";
import { usePosStore } from "../state/usePosStore";

/**
 * Who serves the order; only a member allowed to assign waiters may open it, and anyone else
 * pressing it reads which right that takes.
 */
export function WaiterPicker() {
  const { t } = useTranslation();
  const { allowed, check, locked } = useTillGuard();
  const waiters = useWaiterStore((s) => s.waiters);
  const selected = usePosStore((s) => s.selectedWaiter);
  const setSelectedWaiter = usePosStore((s) => s.setSelectedWaiter);
  const [open, setOpen] = useState(false);
  useEffect(() => {
    void useWaiterStore.getState().fetchWaiters(true);
  }, []);
  const staff = useMemo(
    () => waiters.map((w) => ({ id: w.id, name: w.name, detail: w.code ? `#${w.code}` : "" })),
    [waiters],
  );
  const mayAssign = check("waiter_assign");
  const title = t("waiters.selector_assign", "Assign Waiter");
  return (
    <>
      <Button
        variant="outline"
        data-testid="waiter-picker"
        className={cn(selected && "border-warning bg-warning-soft")}
        onClick={() => allowed("waiter_assign") && setOpen(true)}
      >
        <LockOr icon={UserRound} locked={locked("waiter_assign")} />
        <span className="hidden truncate sm:inline">{selected?.name ?? title}</span>
      </Button>
      <StaffPickerDialog
        open={open && mayAssign}
        onOpenChange={setOpen}
        title={title}
        empty={t(
          "waiters.selector_none_found",
          "No active waiters found. Add waiters in the Management section.",
        )}
        staff={staff}
        selectedId={selected?.id ?? null}
        onChoose={(w) => setSelectedWaiter(w ? { id: w.id, name: w.name } : null)}
        accent="warning"
      />
    </>
  );
}
