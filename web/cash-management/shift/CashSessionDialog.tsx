import { useEffect, useState } from "react";
import { useTranslation } from "../../i18n/translation";
import { FormDialog, Spinner } from "../../ui";
import { ShiftCloseView } from "./ShiftCloseView";
import { ShiftOpenView } from "./ShiftOpenView";
import { ShiftStatusView } from "./ShiftStatusView";
import { useCashShift } from "./useCashShift";

/**
 * The drawer's shift: opened with its float, followed through its cash movements, closed with
 * the count, its difference and the Z ticket. Every figure is the data server's. `registerId`
 * picks the register shown first; `closeFirst` goes straight to the count of its open shift, and
 * `onClosed` follows a stored closure.
 */
export function CashSessionDialog({
  open,
  onOpenChange,
  registerId,
  closeFirst = false,
  onClosed,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  registerId?: string;
  closeFirst?: boolean;
  onClosed?: () => void;
}) {
  const { t } = useTranslation();
  const shift = useCashShift(open, registerId);
  const [closing, setClosing] = useState(false);
  const sessionId = shift.session?.id;
  useEffect(() => {
    if (!open || !sessionId) setClosing(false);
    else if (closeFirst) setClosing(true);
  }, [open, sessionId, closeFirst]);

  const title = !shift.session
    ? t("open_cash_drawer", "Open Cash Drawer")
    : closing
      ? t("closing_shift", "Closing Shift")
      : t("cash_status", "Cash Status");

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      size="md"
      className="max-h-[90vh] overflow-y-auto"
      data-testid="cash-session-dialog"
      title={title}
      description={
        shift.session ? shift.session.registerName : t("cash_management", "Cash Management")
      }
    >
      {shift.loading && !shift.session ? (
        <div className="flex justify-center py-6">
          <Spinner />
        </div>
      ) : !shift.session || !shift.figures ? (
        <ShiftOpenView
          choices={shift.choices}
          registerId={shift.registerId}
          registerCash={shift.registerCash}
          onRegister={shift.setRegisterId}
          busy={shift.busy}
          opens={shift.may("cash.opening_balance.edit")}
          onOpen={shift.openSession}
          onReprint={() => void shift.reprintLastZ()}
        />
      ) : closing ? (
        <ShiftCloseView
          figures={shift.figures}
          busy={shift.busy}
          onBack={() => setClosing(false)}
          onClose={async (counted) => {
            const done = await shift.closeSession(counted);
            if (done) {
              onOpenChange(false);
              onClosed?.();
            }
            return done;
          }}
        />
      ) : (
        <ShiftStatusView
          session={shift.session}
          figures={shift.figures}
          busy={shift.busy}
          may={shift.may}
          onMove={shift.recordMovement}
          onClose={() => setClosing(true)}
        />
      )}
    </FormDialog>
  );
}
