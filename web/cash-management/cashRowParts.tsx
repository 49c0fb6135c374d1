// The pieces a register or a movement shows the same way in a table row and in a card.
import { ArrowDownLeft, ArrowLeftRight, ArrowUpRight, Lock, Pencil, Trash2 } from "lucide-react";
import type { CashMovement } from "../cash/cashRegistersApi";
import type { CashRegister } from "../cash/useCashRegisterStore";
import type { DrawerFlow } from "./useDrawerFlows";
import { useTranslation } from "../i18n/translation";
import { Badge, Button, cn } from "../ui";
import { deletableByHand, operationBadge, TRANSFER_KINDS_SHOWN } from "./cashPage";

export interface RegisterListProps {
  registers: readonly CashRegister[];
  selectedId: string | null;
  /** Each register's drawer cash in and out (absent until the data server answers). */
  flows: Readonly<Record<string, DrawerFlow>>;
  /** Whether the member may edit and delete registers (the data server's rule). */
  editable: boolean;
  deletable: (id: string) => boolean;
  onSelect: (id: string) => void;
  onEdit: (r: CashRegister) => void;
  onDelete: (r: CashRegister) => void;
}

export interface MovementListProps {
  rows: readonly CashMovement[];
  registerId: string;
  balances: readonly number[] | null;
  onEdit: (m: CashMovement) => void;
  onDelete: (m: CashMovement) => void;
}

/** A drawer's cash in or out as the register lists show it: signed, a dash until it is read. */
export function flowText(
  flow: DrawerFlow | undefined,
  side: keyof DrawerFlow,
  fmt: (n: number) => string,
) {
  if (!flow) return "–";
  return `${side === "cashIn" ? "+" : "-"}${fmt(flow[side])}`;
}

export function NoRegisters() {
  return (
    <p className="p-4 text-sm text-muted-foreground">
      No cash registers found. Create one to get started.
    </p>
  );
}

export function NoMovements() {
  const { t } = useTranslation();
  return (
    <p className="p-4 text-center text-sm text-muted-foreground">
      {t("common.no_transactions", "No transactions found for this period.")}
    </p>
  );
}

export function RegisterActions({
  register,
  deletable,
  onEdit,
  onDelete,
}: {
  register: CashRegister;
  deletable: boolean;
  onEdit: (r: CashRegister) => void;
  onDelete: (r: CashRegister) => void;
}) {
  const { t } = useTranslation();
  return (
    <>
      <Button
        variant="ghost"
        size="icon"
        aria-label={t("register.edit_register", "Edit Register")}
        onClick={() => onEdit(register)}
      >
        <Pencil className="size-4" aria-hidden="true" />
      </Button>
      {deletable ? (
        <Button
          variant="ghost"
          size="icon"
          aria-label={t("common.delete", "Delete")}
          onClick={() => onDelete(register)}
        >
          <Trash2 className="size-4" aria-hidden="true" />
        </Button>
      ) : null}
    </>
  );
}

export function DirectionArrow({ incoming }: { incoming: boolean }) {
  return incoming ? (
    <ArrowDownLeft className="inline size-4 text-green-600" aria-hidden="true" />
  ) : (
    <ArrowUpRight className="inline size-4 text-red-600" aria-hidden="true" />
  );
}

export function OperationBadge({
  movement,
  registerId,
}: {
  movement: CashMovement;
  registerId: string;
}) {
  const badge = operationBadge(movement, registerId);
  return (
    <span
      className={cn("rounded px-2 py-0.5 text-xs font-medium", badge.colour)}
      data-testid="movement-badge"
    >
      {badge.text}
    </span>
  );
}

/** The lock of a system movement and the two-way arrow of a transfer. */
export function MovementIcons({ movement }: { movement: CashMovement }) {
  return (
    <>
      {movement.isSystemGenerated ? (
        <Lock className="size-3" aria-hidden="true" data-testid="movement-system" />
      ) : null}
      {movement.transferTransactionId ? (
        <ArrowLeftRight className="size-3" aria-hidden="true" data-testid="movement-transfer" />
      ) : null}
    </>
  );
}

/** A red "Edited" on a movement whose sale was changed after it was written. */
export function EditedBadge({ movement }: { movement: CashMovement }) {
  return movement.description.includes("UPDATED ON") ? (
    <Badge variant="destructive">Edited</Badge>
  ) : null;
}

/** A system movement other than a transfer is locked; any other one can be edited or deleted. */
export function MovementActions({
  movement,
  onEdit,
  onDelete,
}: {
  movement: CashMovement;
  onEdit: (m: CashMovement) => void;
  onDelete: (m: CashMovement) => void;
}) {
  const { t } = useTranslation();
  const locked =
    movement.isSystemGenerated && !TRANSFER_KINDS_SHOWN.includes(movement.operationType);
  return (
    <>
      {locked ? (
        <Lock className="size-4 text-muted-foreground" aria-hidden="true" />
      ) : (
        <Button
          variant="ghost"
          size="icon"
          aria-label={t("common.edit", "Edit")}
          onClick={() => onEdit(movement)}
        >
          <Pencil className="size-4" aria-hidden="true" />
        </Button>
      )}
      {deletableByHand(movement) ? (
        <Button
          variant="ghost"
          size="icon"
          aria-label={t("common.delete", "Delete")}
          onClick={() => onDelete(movement)}
        >
          <Trash2 className="size-4" aria-hidden="true" />
        </Button>
      ) : null}
    </>
  );
}
