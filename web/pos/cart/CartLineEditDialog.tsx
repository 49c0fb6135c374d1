import { Lock, ShoppingBag, Trash2, X } from "lucide-react";
import { useEffect, useState } from "react";
import { Num, useCurrency } from "../../format";
import { useIsMobile } from "../../shell/header/useIsMobile";
import { useTranslation } from "../../i18n/translation";
import {
  Button,
  cn,
  Dialog,
  DialogContent,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  FormMessage,
  Keypad,
  Label,
  Textarea,
  useNumberEntryMessage,
} from "../../ui";
import { addonSum, type CartLine, type LineChanges } from "../orders/cartLines";
import { pressLineKey, savedLineFigures, type FieldEntry, type LineField } from "./lineEditEntry";
import { toMajor, toMinor } from "../core/minorUnits";
import { useTillGuard } from "../core/tillRights";
import { usePosStore } from "../state/usePosStore";

export interface CartLineEditDialogProps {
  isOpen: boolean;
  onClose(): void;
  item: CartLine | null;
  onSave(cartId: string, changes: LineChanges): void;
  onRemove(cartId: string): void;
}

const NO_ADDONS: CartLine["selectedAddons"] = [];

const FIELD_RIGHT: Record<LineField, string> = {
  quantity: "pos_change_quantity",
  price: "pos_change_price",
};

/** One cart line's quantity, price, note and takeaway flag, within the user's rights. */
export function CartLineEditDialog({
  isOpen,
  onClose,
  item,
  onSave,
  onRemove,
}: CartLineEditDialogProps) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const explain = useNumberEntryMessage();
  const { allowed, check } = useTillGuard();
  const [quantity, setQuantity] = useState<FieldEntry>({ text: "1", fresh: true });
  const [price, setPrice] = useState<FieldEntry>({ text: "0.00", fresh: true });
  const [field, setField] = useState<LineField | null>(null);
  const [note, setNote] = useState("");
  const [takeaway, setTakeaway] = useState(false);
  // Below 768 px the keypad would push the rest off screen; it opens over the editor instead.
  const narrow = useIsMobile();
  const [compact, setCompact] = useState(false);
  // The add-ons as the store has them now: a removal here applies at once.
  const addons = usePosStore(
    (s) => s.orderItems.find((l) => l.cartId === item?.cartId)?.selectedAddons ?? NO_ADDONS,
  );

  useEffect(() => {
    if (!isOpen || !item) return;
    const first = check("pos_change_quantity")
      ? "quantity"
      : check("pos_change_price")
        ? "price"
        : null;
    setQuantity({ text: String(item.quantity), fresh: first === "quantity" });
    setPrice({ text: item.basePrice.toFixed(2), fresh: first === "price" });
    setField(first);
    setNote(item.note ?? "");
    setTakeaway(item.isTakeaway === true);
    setCompact(false);
    // Only an opening resets the editor.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isOpen, item?.cartId]);

  if (!item) return null;
  const choose = (next: LineField) => {
    if (!allowed(FIELD_RIGHT[next])) return;
    setField(next);
    (next === "quantity" ? setQuantity : setPrice)((e) => ({ ...e, fresh: true }));
    if (narrow) setCompact(true);
  };
  const keypad = (
    <Keypad
      value={field === "price" ? price.text : quantity.text}
      decimals={field === "quantity" ? 0 : 2}
      disabled={field === null}
      captureKeyboard
      onKey={(key) => {
        if (field === "quantity") setQuantity((e) => pressLineKey("quantity", e, key));
        if (field === "price") setPrice((e) => pressLineKey("price", e, key));
      }}
    />
  );
  const figures = savedLineFigures(quantity.text, price.text);
  const total = figures.ok
    ? toMajor((toMinor(figures.basePrice) + toMinor(addonSum(addons))) * figures.quantity)
    : null;
  const problem = figures.ok
    ? undefined
    : explain(figures.reading, figures.field === "quantity" ? 0 : 2);
  const fieldBox = (name: LineField, label: string, entry: FieldEntry) => (
    <button
      type="button"
      data-testid={`line-edit-${name}`}
      aria-pressed={field === name}
      onClick={() => choose(name)}
      className={cn(
        "flex flex-1 flex-col rounded-lg border p-2 text-start",
        field === name ? "border-primary ring-1 ring-primary" : "border-border",
      )}
    >
      <span className="flex items-center gap-1 text-xs text-muted-foreground">
        {!check(FIELD_RIGHT[name]) && <Lock className="size-3" aria-hidden="true" />}
        {label}
      </span>
      <span dir="ltr" className="text-xl font-semibold tabular-nums">
        {entry.text}
      </span>
    </button>
  );

  return (
    <Dialog open={isOpen} onOpenChange={(open) => !open && onClose()}>
      <DialogContent data-testid="line-edit-dialog" aria-describedby={undefined}>
        <DialogHeader>
          <DialogTitle>{item.name}</DialogTitle>
        </DialogHeader>
        <div className="grid gap-4 sm:grid-cols-2">
          <div className="flex flex-col gap-3">
            <div className="flex gap-2">
              {fieldBox("quantity", t("quantity", "Quantity"), quantity)}
              {fieldBox("price", t("main_price", "Main Price"), price)}
            </div>
            {!narrow && keypad}
          </div>
          <div className="flex flex-col gap-3">
            <div className="flex flex-col gap-1">
              <Label htmlFor="line-note">{t("note_label", "Note")}</Label>
              <Textarea
                id="line-note"
                value={note}
                disabled={!check("pos_edit_note")}
                placeholder={t("add_note_placeholder", "Add a note...")}
                onChange={(e) => setNote(e.target.value)}
              />
            </div>
            <Button
              variant={takeaway ? "default" : "outline"}
              aria-pressed={takeaway}
              onClick={() => setTakeaway((v) => !v)}
            >
              <ShoppingBag className="size-4" aria-hidden="true" />
              {takeaway
                ? t("takeaway_enabled", "Takeaway Enabled")
                : t("mark_as_takeaway", "Mark as Takeaway")}
            </Button>
            {addons.length > 0 && (
              <div className="flex flex-col gap-1 text-sm">
                <span className="font-semibold">{t("supplements.extras", "Extras")}</span>
                {addons.map((addon) => (
                  <div key={addon.id} className="flex items-center justify-between gap-2">
                    <span>{addon.name}</span>
                    <Num className="ms-auto">{fmt(addon.price ?? 0)}</Num>
                    <button
                      type="button"
                      aria-label={`${t("remove", "Remove")} ${addon.name}`}
                      onClick={() =>
                        usePosStore.getState().removeAddonFromItem(item.cartId, addon.id)
                      }
                    >
                      <X className="size-4" aria-hidden="true" />
                    </button>
                  </div>
                ))}
              </div>
            )}
            <div className="mt-auto flex justify-between font-semibold">
              <span>{t("total", "Total")}</span>
              <Num data-testid="line-edit-total">{total === null ? "—" : fmt(total)}</Num>
            </div>
            {problem ? <FormMessage data-testid="line-edit-problem">{problem}</FormMessage> : null}
          </div>
        </div>
        <DialogFooter>
          <Button
            variant="destructive"
            onClick={() => {
              if (!allowed("pos_remove_item")) return;
              onRemove(item.cartId);
              onClose();
            }}
          >
            <Trash2 className="size-4" aria-hidden="true" />
            {t("remove", "Remove")}
          </Button>
          <Button
            data-testid="line-edit-save"
            disabled={!figures.ok}
            onClick={() => {
              if (!figures.ok) return;
              const { quantity, basePrice } = figures;
              onSave(item.cartId, { quantity, basePrice, note, isTakeaway: takeaway });
              onClose();
            }}
          >
            {t("save_changes", "Save Changes")}
          </Button>
        </DialogFooter>
        <Dialog open={compact && field !== null} onOpenChange={setCompact}>
          <DialogContent size="sm" data-testid="line-edit-keypad" aria-describedby={undefined}>
            <DialogHeader>
              <DialogTitle>
                {field === "price" ? t("main_price", "Main Price") : t("quantity", "Quantity")}
              </DialogTitle>
            </DialogHeader>
            <span dir="ltr" className="text-center text-3xl font-semibold tabular-nums">
              {field === "price" ? price.text : quantity.text}
            </span>
            {keypad}
            <Button data-testid="line-edit-keypad-done" onClick={() => setCompact(false)}>
              {t("done", "Done")}
            </Button>
          </DialogContent>
        </Dialog>
      </DialogContent>
    </Dialog>
  );
}
