import { MessageSquare, Plus, Trash2, X } from "lucide-react";
import { memo } from "react";
import { useTranslation } from "../../i18n/translation";
import { Badge, Button, cn } from "../../ui";
import type { CartLine } from "../orders/cartLines";
import { kitchenBadgeOf, servedImage } from "./cartPanel";
import { Num } from "../../format/bidi";

export interface CartLineRowProps {
  line: CartLine;
  /** The line total, already formatted. */
  total: string;
  serverBase: string;
  onRemove(cartId: string): void;
  onRemoveAddon(cartId: string, addonId: string): void;
  /** Whether the line's product allows supplements: the Extra button. */
  takesSupplements: boolean;
  onExtra(cartId: string): void;
  /** A press on the row: the line editor. */
  onEdit(cartId: string): void;
  onMessage(cartId: string): void;
}

/** One cart line with its kitchen state; quantities change in the line editor, not here. */
export const CartLineRow = memo(function CartLineRow(props: CartLineRowProps) {
  const { line, total, serverBase, onRemove, onRemoveAddon } = props;
  const { takesSupplements, onExtra, onEdit, onMessage } = props;
  // The row's own buttons act alone, not as a press on the row.
  const only = (act: () => void) => (event: React.MouseEvent) => {
    event.stopPropagation();
    act();
  };
  const { t } = useTranslation();
  const badge = kitchenBadgeOf(line);
  const fullySent = badge.kind === "sent";
  const ingredients = Array.isArray(line.ingredients) ? (line.ingredients as string[]) : [];
  const allergens = Array.isArray(line.allergens) ? (line.allergens as string[]) : [];
  return (
    <li
      data-testid="cart-line"
      data-cart-id={line.cartId}
      onClick={() => onEdit(line.cartId)}
      className={cn(
        // Contained, so a row pushed down by a newer line is moved as it was drawn, not redrawn.
        // The newest line comes first and is marked by its place, so a new line does not draw
        // the row it displaces again.
        "flex cursor-pointer gap-3 rounded-lg border border-border p-2 [contain:content] first:border-primary first:bg-primary/5",
        fullySent && "opacity-60",
      )}
    >
      <div className="relative size-12 shrink-0">
        <img
          src={servedImage(line.image, serverBase)}
          alt=""
          loading="lazy"
          decoding="async"
          className="size-full rounded-md bg-muted object-cover"
        />
        <span className="absolute -end-1 -top-1 rounded-full bg-primary px-1.5 text-xs text-primary-foreground">
          x{line.quantity}
        </span>
      </div>
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <div className="flex items-start gap-2">
          <span className="min-w-0 flex-1 text-sm font-medium">
            {line.name}
            {line.isWeight && ` (${line.weight ?? 0} ${line.weightUnit || "kg"})`}
            {line.isTakeaway && ` (${t("takeaway_label", "Takeaway")})`}
          </span>
          <span className="text-sm font-semibold" data-testid="cart-line-total">
            <Num>{total}</Num>
          </span>
          <Button
            size="icon"
            variant="ghost"
            className="size-7 text-destructive"
            aria-label={t("remove", "Remove")}
            onClick={only(() => onRemove(line.cartId))}
          >
            <Trash2 className="size-4" aria-hidden="true" />
          </Button>
        </div>
        {line.selectedVariant && (
          <span className="text-xs text-muted-foreground">{line.selectedVariant.name}</span>
        )}
        {line.selectedAddons.length > 0 && (
          <div className="flex flex-wrap gap-1">
            {line.selectedAddons.map((addon) => (
              <Badge key={addon.id} variant="secondary" className="gap-1">
                {`+ ${addon.name}`}
                {!fullySent && (
                  <button
                    type="button"
                    aria-label={`${t("remove", "Remove")} ${addon.name}`}
                    onClick={only(() => onRemoveAddon(line.cartId, addon.id))}
                  >
                    <X className="size-3" aria-hidden="true" />
                  </button>
                )}
              </Badge>
            ))}
          </div>
        )}
        {!fullySent && (
          <div className="flex gap-2">
            {takesSupplements && (
              <Button
                size="sm"
                variant="outline"
                data-testid="cart-line-extra"
                onClick={only(() => onExtra(line.cartId))}
              >
                <Plus className="size-3.5" aria-hidden="true" />
                {t("supplements.extra", "Extra")}
              </Button>
            )}
            <Button
              size="sm"
              variant={line.note ? "default" : "outline"}
              data-testid="cart-line-message"
              onClick={only(() => onMessage(line.cartId))}
            >
              <MessageSquare className="size-3.5" aria-hidden="true" />
              {line.note ? t("pos.message.has_note", "Edit Msg") : t("pos.message.add", "Message")}
            </Button>
          </div>
        )}
        {ingredients.length > 0 && (
          <span className="text-xs text-muted-foreground">
            {`${t("contains", "Contains")}: ${ingredients.join(", ")}`}
          </span>
        )}
        {allergens.length > 0 && (
          <div className="flex flex-wrap gap-1">
            {allergens.map((a) => (
              <Badge key={a} variant="warning">{`⚠️ ${a}`}</Badge>
            ))}
          </div>
        )}
        {line.note && <span className="text-xs">{`${t("note_label", "Note")}: ${line.note}`}</span>}
        <div>
          <Badge
            variant={fullySent ? "success" : badge.kind === "partial" ? "warning" : "outline"}
            data-testid="kitchen-badge"
          >
            {badge.kind === "sent"
              ? t("kitchen_sent", "Sent to Kitchen")
              : badge.kind === "partial"
                ? t("kitchen_partially_sent", "Sent: {{sent}} | Pending: {{pending}}", {
                    sent: badge.sent,
                    pending: badge.pending,
                  })
                : t("kitchen_pending", "Pending")}
          </Badge>
        </div>
      </div>
    </li>
  );
});
