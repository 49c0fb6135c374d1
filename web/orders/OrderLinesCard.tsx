import { Minus, Plus, Scale, Send, Trash2 } from "lucide-react";
import type { CartLine } from "../pos/orders/cartLines";
import { numberOrZero } from "../pos/core/minorUnits";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { Badge, Button, Card, CardContent, CardHeader, CardTitle, Input, NumberInput } from "../ui";
import { pendingCountOf, sentCountOf } from "./orderEdit";

interface Props {
  lines: CartLine[];
  /** The edit handlers; absent in view mode. */
  edit?: {
    step(cartId: string, d: 1 | -1): void;
    weigh(cartId: string): void;
    sendPending(cartId: string): void;
    edit(cartId: string, changes: { basePrice?: number; note?: string }): void;
    /** The price field of a line holds a text it refuses (or no longer does). */
    refusePrice(cartId: string, refused: boolean): void;
    addItem(): void;
  };
}

function KitchenBadge({ line }: { line: CartLine }) {
  const { t } = useTranslation();
  const sent = sentCountOf(line);
  if (sent === numberOrZero(line.quantity))
    return <Badge variant="success">{t("status.sent", "Sent")}</Badge>;
  if (sent > 0)
    return (
      <Badge variant="warning">
        {t("kitchen_partially_sent", "Sent: {{sent}} | Pending: {{pending}}", {
          sent,
          pending: pendingCountOf(line),
        })}
      </Badge>
    );
  return <Badge variant="secondary">{t("status.not_sent", "Not Sent")}</Badge>;
}

/** The order's lines; in edit mode each with its stepper or weight, price, note and send. */
export function OrderLinesCard({ lines, edit }: Props) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  return (
    <Card>
      <CardHeader className="flex flex-row items-center justify-between gap-2">
        <CardTitle>
          {t("orders.view.items_title", "Order Items")} ({lines.length})
        </CardTitle>
        {edit && (
          <Button size="sm" variant="outline" onClick={edit.addItem} data-testid="add-item">
            <Plus className="size-4" aria-hidden="true" />
            {t("orders.view.add_item", "Add Item")}
          </Button>
        )}
      </CardHeader>
      <CardContent className="flex flex-col divide-y">
        {lines.map((line) => {
          const addons = line.selectedAddons ?? [];
          const weighed = line.isWeight === true;
          return (
            <div key={line.cartId} className="flex flex-col gap-2 py-3" data-testid="order-line">
              <div className="flex flex-wrap items-center gap-2">
                <span className="font-medium">
                  {line.name} ({fmt(numberOrZero(line.basePrice))})
                </span>
                <KitchenBadge line={line} />
              </div>
              {line.selectedVariant && (
                <span className="text-sm text-muted-foreground">
                  {t("orders.view.variant", "Variant: ")}
                  {line.selectedVariant.name}
                </span>
              )}
              {addons.length > 0 && (
                <div className="flex flex-wrap gap-1">
                  {addons.map((a, i) => (
                    <Badge key={`${a.id}-${i}`} variant="outline">
                      {t("orders.view.addon", "Add-on: ")}
                      {a.name}
                      {numberOrZero(a.price) > 0 ? ` (${fmt(numberOrZero(a.price))})` : ""}
                    </Badge>
                  ))}
                </div>
              )}
              {!edit && line.note && (
                <span className="text-sm text-muted-foreground">
                  {t("orders.view.item_note", "Item Note")}: {line.note}
                </span>
              )}
              <div className="flex flex-wrap items-center gap-3 text-sm">
                <span className="text-muted-foreground">
                  {weighed ? t("orders.view.weight", "Weight") : t("orders.view.qty", "Qty")}
                </span>
                {edit && !weighed ? (
                  <span className="flex items-center gap-1">
                    <Button
                      size="icon"
                      variant="outline"
                      aria-label="-"
                      data-testid="line-minus"
                      onClick={() => edit.step(line.cartId, -1)}
                    >
                      {line.quantity === 1 ? (
                        <Trash2 className="size-4" aria-hidden="true" />
                      ) : (
                        <Minus className="size-4" aria-hidden="true" />
                      )}
                    </Button>
                    <span className="min-w-8 text-center tabular-nums" data-testid="line-qty">
                      {line.quantity}
                    </span>
                    <Button
                      size="icon"
                      variant="outline"
                      aria-label="+"
                      data-testid="line-plus"
                      onClick={() => edit.step(line.cartId, 1)}
                    >
                      <Plus className="size-4" aria-hidden="true" />
                    </Button>
                  </span>
                ) : edit ? (
                  <Button size="sm" variant="outline" onClick={() => edit.weigh(line.cartId)}>
                    <Scale className="size-4" aria-hidden="true" />
                    {numberOrZero(line.weight)} {line.weightUnit || "kg"}
                  </Button>
                ) : (
                  <span className="tabular-nums" data-testid="line-qty">
                    {weighed
                      ? `${numberOrZero(line.weight)} ${line.weightUnit || "kg"}`
                      : line.quantity}
                  </span>
                )}
                <span className="text-muted-foreground">{t("orders.view.price", "Price")}</span>
                {edit ? (
                  <NumberInput
                    className="w-24"
                    value={numberOrZero(line.basePrice)}
                    onValueChange={(v, refused) => {
                      edit.refusePrice(line.cartId, refused);
                      // A line's price is written at once: a refused text keeps the last price.
                      if (!refused) edit.edit(line.cartId, { basePrice: v ?? 0 });
                    }}
                    aria-label={t("orders.view.price", "Price")}
                    data-testid="line-price"
                  />
                ) : (
                  <span className="tabular-nums">{fmt(numberOrZero(line.basePrice))}</span>
                )}
                <span className="text-muted-foreground">{t("orders.table.total", "Total")}</span>
                <span className="font-medium tabular-nums" data-testid="line-total">
                  {fmt(numberOrZero(line.totalPrice))}
                </span>
              </div>
              {edit && (
                <div className="flex flex-wrap items-center gap-2">
                  <Input
                    className="min-w-0 flex-1"
                    value={line.note ?? ""}
                    placeholder={t("orders.view.item_note_placeholder", "Add note to item...")}
                    onChange={(e) => edit.edit(line.cartId, { note: e.target.value })}
                  />
                  {pendingCountOf(line) > 0 && (
                    <Button
                      size="sm"
                      variant="secondary"
                      onClick={() => edit.sendPending(line.cartId)}
                      data-testid="line-send"
                    >
                      <Send className="size-4" aria-hidden="true" />
                      {t("orders.view.send_to_kitchen", "Send to Kitchen")}
                    </Button>
                  )}
                </div>
              )}
            </div>
          );
        })}
      </CardContent>
    </Card>
  );
}
