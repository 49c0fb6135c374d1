import { ArrowLeft } from "lucide-react";
import { useEffect, useState } from "react";
import type { PosTable } from "../pos/state/tablesApi";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { Button, DialogDescription, DialogTitle, Select, Sheet, SheetContent } from "../ui";
import { useMoveChoices, type Move } from "./moveChoices";
import { MoveTargets } from "./MoveTargets";
import { OrderNumber } from "../format/bidi";
import { shownCustomerName } from "../pos/orders/walkInName";

/**
 * The move on a narrow screen, filling it: pick the table, then confirm what moves where. The
 * back arrow steps back, and from the first step closes.
 */
export function MoveTableSheet({
  move,
  onClose,
  onDone,
}: {
  move: Move | null;
  onClose(): void;
  onDone(): void;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { floors, tables, source, order, isFree, badge, startFloor, confirm } =
    useMoveChoices(move);
  const [floorId, setFloorId] = useState(startFloor);
  const [target, setTarget] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);
  useEffect(() => {
    setFloorId(startFloor);
    setTarget(null);
    setConfirming(false);
  }, [move?.orderId, move?.tableId]); // eslint-disable-line react-hooks/exhaustive-deps
  if (!move) return null;
  const targetTable = tables.find((x) => x.id === target);
  const step = confirming && targetTable ? "confirm" : "choose";
  const onFloor = tables.filter((x) => x.floorId === floorId);
  const transfer = async () => {
    if (!target) return;
    await confirm(target);
    onDone();
  };

  return (
    <Sheet open onOpenChange={(o) => !o && onClose()}>
      <SheetContent side="full" hideClose data-testid="move-sheet" data-step={step}>
        <div className="flex items-center gap-2">
          <Button
            size="icon"
            variant="ghost"
            aria-label={t("tables.transfer_back", "Back")}
            onClick={() => (step === "confirm" ? setConfirming(false) : onClose())}
          >
            <ArrowLeft className="size-5 rtl:rotate-180" aria-hidden="true" />
          </Button>
          <DialogTitle>
            {step === "confirm"
              ? t("tables.transfer_confirm_title", "Confirm Transfer")
              : t("tables.transfer_title", "Change Table")}
          </DialogTitle>
        </div>
        {step === "choose" ? (
          <>
            <DialogDescription className="flex flex-col gap-1 text-sm text-muted-foreground">
              <span>
                {t("tables.transfer_moving_order", "Moving Order #{{number}}", {
                  number: order?.orderNumber ?? "",
                })}
              </span>
              <span>
                {t("tables.transfer_from", "From")}: {source?.label ?? ""}
              </span>
            </DialogDescription>
            <Select
              value={floorId || undefined}
              onValueChange={setFloorId}
              options={floors.map((f) => ({ value: f.id, label: f.name }))}
              aria-label={t("tables.transfer_floors", "Floors")}
            />
            <MoveTargets
              key={move.orderId}
              tables={onFloor}
              target={target}
              isFree={isFree}
              badge={badge}
              onPick={setTarget}
              className="grid-cols-2"
            />
            <Button className="mt-auto" disabled={!target} onClick={() => setConfirming(true)}>
              {t("tables.transfer_confirm", "Confirm Transfer")}
            </Button>
          </>
        ) : (
          <>
            <DialogDescription className="sr-only">
              {t("tables.order_information", "Order Information")}
            </DialogDescription>
            <div className="grid grid-cols-2 gap-2 text-sm">
              <TableBox caption={t("tables.transfer_from", "From")} table={source} />
              <TableBox caption={t("tables.transfer_to", "To")} table={targetTable} />
            </div>
            <dl
              className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm"
              data-testid="move-order"
            >
              <dt className="col-span-2 font-medium">
                {t("tables.order_information", "Order Information")}
              </dt>
              <dt className="text-muted-foreground">{t("tables.order_no", "Order No.")}</dt>
              <dd>{order?.orderNumber ? <OrderNumber value={order.orderNumber} /> : "#—"}</dd>
              <dt className="text-muted-foreground">{t("tables.customer", "Customer")}</dt>
              <dd>{shownCustomerName(order?.customerName, t)}</dd>
              <dt className="text-muted-foreground">{t("tables.waiter", "Waiter")}</dt>
              <dd>{order?.waiterName || "—"}</dd>
              <dt className="text-muted-foreground">{t("tables.amount", "Amount")}</dt>
              <dd>{fmt(Math.max(0, order?.total ?? 0))}</dd>
              <dt className="text-muted-foreground">{t("tables.items", "items")}</dt>
              <dd>{order?.items.length ?? 0}</dd>
            </dl>
            <Button className="mt-auto" onClick={transfer}>
              {t("tables.transfer_confirm", "Confirm Transfer")}
            </Button>
          </>
        )}
      </SheetContent>
    </Sheet>
  );
}

function TableBox({ caption, table }: { caption: string; table: PosTable | undefined }) {
  const { t } = useTranslation();
  return (
    <div className="rounded-lg border border-border p-3">
      <div className="text-muted-foreground">{caption}</div>
      <div className="font-semibold">{table?.label ?? ""}</div>
      <div>
        {table?.seats ?? 0} {t("tables.seats", "Seats")}
      </div>
    </div>
  );
}
