import { useEffect, useState } from "react";
import { useIsMobile } from "../shell/header/useIsMobile";
import { useTranslation } from "../i18n/translation";
import { Button, FormDialog } from "../ui";
import { useMoveChoices, type Move } from "./moveChoices";
import { MoveTableSheet } from "./MoveTableSheet";
import { MoveTargets } from "./MoveTargets";

export type { Move } from "./moveChoices";

interface MoveProps {
  move: Move | null;
  onClose(): void;
  onDone(): void;
}

/** Choosing the free table an open order moves to: a dialog, or a full-screen sheet when narrow. */
export function MoveTableDialog(props: MoveProps) {
  const narrow = useIsMobile();
  if (!props.move) return null;
  return narrow ? <MoveTableSheet {...props} /> : <WideMoveDialog {...props} />;
}

/** Floors in a column, their tables in four; occupied, reserved and cleaning ones are refused. */
function WideMoveDialog({ move, onClose, onDone }: MoveProps) {
  const { t } = useTranslation();
  const { floors, tables, source, order, isFree, badge, confirm } = useMoveChoices(move);
  const [floorId, setFloorId] = useState(floors[0]?.id ?? "");
  const [target, setTarget] = useState<string | null>(null);
  useEffect(() => {
    setFloorId(floors[0]?.id ?? "");
    setTarget(null);
  }, [move?.orderId, move?.tableId]); // eslint-disable-line react-hooks/exhaustive-deps
  if (!move) return null;
  const transfer = async () => {
    if (!target) return;
    await confirm(target);
    onDone();
  };
  const onFloor = tables.filter((x) => x.floorId === floorId);

  return (
    <FormDialog
      onOpenChange={(o) => !o && onClose()}
      size="xl"
      data-testid="move-dialog"
      title={t("tables.transfer_title", "Change Table")}
      description={
        <>
          {t("tables.transfer_move_from", "Move Order from {{label}}", {
            label: source?.label ?? "",
          })}
          {order &&
            ` · ${t("tables.transfer_moving_order", "Moving Order #{{number}}", { number: order.orderNumber })}`}
        </>
      }
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button disabled={!target} onClick={transfer}>
            {t("tables.transfer_confirm", "Confirm Transfer")}
          </Button>
        </>
      }
    >
      <div className="grid gap-4 sm:grid-cols-[10rem_1fr]">
        <div className="flex flex-col gap-2">
          <span className="text-sm font-medium">{t("tables.transfer_floors", "Floors")}</span>
          {floors.map((f) => (
            <Button
              key={f.id}
              size="sm"
              variant={f.id === floorId ? "default" : "outline"}
              onClick={() => setFloorId(f.id)}
            >
              {f.name}
            </Button>
          ))}
        </div>
        <div className="flex flex-col gap-2">
          <p className="text-sm text-muted-foreground">
            {t("tables.transfer_select_desc", "Select an available table to transfer the order")}
          </p>
          <MoveTargets
            key={move.orderId}
            tables={onFloor}
            target={target}
            isFree={isFree}
            badge={badge}
            onPick={setTarget}
            className="grid-cols-2 md:grid-cols-4"
          />
        </div>
      </div>
    </FormDialog>
  );
}
