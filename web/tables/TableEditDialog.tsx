import { Minus, Plus } from "lucide-react";
import { useEffect, useState } from "react";
import type { PosTable } from "../pos/state/tablesApi";
import { useTranslation } from "../i18n/translation";
import { Button, ConfirmDialog, DialogFooter, Field, FormDialog, Input } from "../ui";

export function TableEditDialog({
  table,
  floorName,
  onClose,
  onSave,
  mayDelete,
  onDelete,
}: {
  table: PosTable | null;
  floorName: string;
  onClose(): void;
  /** Answers false when refused (the dialog stays open). */
  onSave(copy: PosTable): boolean;
  /** Answers false (after saying why) when the delete is refused. */
  mayDelete(): boolean;
  onDelete(table: PosTable): Promise<void>;
}) {
  const { t } = useTranslation();
  const [copy, setCopy] = useState<PosTable | null>(table);
  const [seatsText, setSeatsText] = useState("");
  const [confirming, setConfirming] = useState(false);
  useEffect(() => {
    setCopy(table);
    setSeatsText(String(table?.seats ?? 4));
  }, [table]);
  if (!table || !copy) return null;
  const setSeats = (n: number) => {
    setCopy({ ...copy, seats: n });
    setSeatsText(String(n));
  };
  return (
    <FormDialog
      onOpenChange={(o) => !o && onClose()}
      data-testid="table-edit"
      title={t("tables.edit_table", "Edit Table {{label}}", { label: table.label })}
      description={t("tables.configure_table", "Configure table properties and position")}
    >
      <Field label={t("tables.table_label", "Table Label")}>
        <Input
          value={copy.label}
          placeholder="e.g., A1, VIP-1"
          onChange={(e) => setCopy({ ...copy, label: e.target.value })}
        />
      </Field>
      <Field label={t("tables.number_of_seats", "Number of Seats")}>
        <div className="flex items-center gap-2">
          <Button
            variant="outline"
            size="icon"
            aria-label="minus"
            disabled={copy.seats <= 1}
            onClick={() => setSeats(copy.seats - 1)}
          >
            <Minus aria-hidden="true" />
          </Button>
          <Input
            className="w-20 text-center"
            value={seatsText}
            onChange={(e) => {
              setSeatsText(e.target.value);
              const n = Math.floor(Number(e.target.value));
              setCopy({
                ...copy,
                seats: Number.isFinite(n) && e.target.value.trim() !== "" ? n : 4,
              });
            }}
          />
          <Button
            variant="outline"
            size="icon"
            aria-label="plus"
            disabled={copy.seats >= 20}
            onClick={() => setSeats(copy.seats + 1)}
          >
            <Plus aria-hidden="true" />
          </Button>
        </div>
      </Field>
      <div className="text-sm">
        <div className="font-medium">{t("tables.current_floor", "Current Floor")}</div>
        <div>{floorName}</div>
        <div className="text-muted-foreground">
          {t("tables.floor_hint", "Table is located on this floor")}
        </div>
      </div>
      <div className="text-sm">
        <div className="font-medium">{t("tables.position", "Position on Canvas")}</div>
        <div>
          X: {Math.round(copy.x)}px, Y: {Math.round(copy.y)}px
        </div>
        <div className="text-muted-foreground">
          {t("tables.drag_hint", "Drag the table on the canvas to reposition")}
        </div>
      </div>
      <DialogFooter>
        <Button variant="destructive" onClick={() => mayDelete() && setConfirming(true)}>
          {t("tables.delete", "Delete")}
        </Button>
        <Button onClick={() => onSave(copy) && onClose()}>
          {t("common.save_changes", "Save")}
        </Button>
      </DialogFooter>
      <ConfirmDialog
        open={confirming}
        onOpenChange={setConfirming}
        title={t("tables.floor_mgmt_delete_table_title", "Delete Table")}
        description={t(
          "tables.floor_mgmt_delete_table_desc",
          'Are you sure you want to delete table "{{label}}"?',
          { label: table.label },
        )}
        confirmLabel={t("tables.floor_mgmt_delete_table_confirm", "Delete Table")}
        destructive
        onConfirm={async () => {
          await onDelete(table);
          onClose();
        }}
      />
    </FormDialog>
  );
}
