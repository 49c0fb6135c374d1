import { Minus, Plus, Trash2, X } from "lucide-react";
import { useIsMobile } from "../shell/header/useIsMobile";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import {
  Badge,
  Button,
  Input,
  NumberInput,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
} from "../ui";
import { changeLine, entryOf, numberOr0, removeAddon, type EditLine } from "./deliveryOrderEdit";

interface Props {
  lines: EditLine[];
  editing: boolean;
  /** The line at `index` replaced, or removed with null. */
  onChange(index: number, next: EditLine | null): void;
  onSupplements(index: number): void;
}

/** The order's lines: a table on wide screens, one card per line on narrow ones. */
export function DeliveryOrderLines({ lines, editing, onChange, onSupplements }: Props) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const narrow = useIsMobile();

  const details = (line: EditLine, index: number) => (
    <div className="flex min-w-0 flex-col gap-1">
      <div className="font-medium">{line.name}</div>
      {line.selectedVariant?.name && (
        <div className="text-xs">Variant: {line.selectedVariant.name}</div>
      )}
      <div className="flex flex-wrap items-center gap-1">
        {(line.selectedAddons ?? []).map((a, i) => (
          <Badge key={a.id + i} variant="secondary">
            {narrow && !editing ? `Add-on: ${a.name}` : a.name}
            {editing && (
              <button
                type="button"
                aria-label="remove"
                onClick={() => onChange(index, removeAddon(line, i))}
              >
                <X className="h-3 w-3" aria-hidden="true" />
              </button>
            )}
          </Badge>
        ))}
        {editing && (
          <Button
            size="icon"
            variant="ghost"
            aria-label="add supplement"
            onClick={() => onSupplements(index)}
          >
            <Plus aria-hidden="true" />
          </Button>
        )}
      </div>
      {editing ? (
        <Input
          size="sm"
          value={line.note ?? ""}
          placeholder={t("orders.view.item_note_placeholder", "Add note to item...")}
          onChange={(e) => onChange(index, changeLine(line, { note: e.target.value }))}
        />
      ) : (
        line.note && <div className="text-xs text-muted-foreground">Note: {line.note}</div>
      )}
    </div>
  );

  const quantity = (line: EditLine, index: number) =>
    editing ? (
      <div className="flex items-center gap-1">
        <Button
          size="icon"
          variant="outline"
          aria-label="minus"
          onClick={() =>
            onChange(index, changeLine(line, { quantity: numberOr0(line.quantity) - 1 }))
          }
        >
          <Minus aria-hidden="true" />
        </Button>
        <span className="w-8 text-center" data-testid="line-quantity">
          {line.quantity}
        </span>
        <Button
          size="icon"
          variant="outline"
          aria-label="plus"
          onClick={() =>
            onChange(index, changeLine(line, { quantity: numberOr0(line.quantity) + 1 }))
          }
        >
          <Plus aria-hidden="true" />
        </Button>
      </div>
    ) : (
      <span data-testid="line-quantity">{line.quantity}</span>
    );

  const price = (line: EditLine, index: number) =>
    editing ? (
      <NumberInput
        size="sm"
        className="w-24"
        data-testid="delivery-line-price"
        value={entryOf(line.basePrice)}
        onValueChange={(v, refused) =>
          onChange(index, changeLine(line, { basePrice: refused ? NaN : (v ?? 0) }))
        }
      />
    ) : (
      fmt(line.basePrice)
    );

  const total = (line: EditLine, index: number) => (
    <div className="flex items-center justify-end gap-1">
      <span className="font-medium" data-testid="line-total">
        {fmt(line.totalPrice)}
      </span>
      {editing && (
        <Button
          size="icon"
          variant="ghost"
          aria-label="remove line"
          onClick={() => onChange(index, null)}
        >
          <Trash2 aria-hidden="true" />
        </Button>
      )}
    </div>
  );

  if (narrow)
    return (
      <div className="flex flex-col gap-2">
        {lines.map((line, index) => (
          <div
            key={line.cartId ?? index}
            className="flex flex-col gap-2 rounded-lg border border-border p-3 text-sm"
            data-testid="delivery-line"
          >
            {details(line, index)}
            <div className="flex flex-wrap items-center justify-between gap-2">
              {editing ? (
                <div className="flex items-center gap-2">
                  {quantity(line, index)}
                  {price(line, index)}
                </div>
              ) : (
                <span>
                  Qty: {line.quantity} × {fmt(line.basePrice)}
                </span>
              )}
              {total(line, index)}
            </div>
          </div>
        ))}
      </div>
    );

  return (
    <div className="rounded-lg border border-border">
      <Table>
        <TableHeader>
          <TableRow>
            <TableHead>Item</TableHead>
            <TableHead align="center">Qty</TableHead>
            <TableHead align="end">Price</TableHead>
            <TableHead align="end">Total</TableHead>
          </TableRow>
        </TableHeader>
        <TableBody>
          {lines.map((line, index) => (
            <TableRow key={line.cartId ?? index} data-testid="delivery-line">
              <TableCell>{details(line, index)}</TableCell>
              <TableCell align="center">
                <div className="flex justify-center">{quantity(line, index)}</div>
              </TableCell>
              <TableCell align="end">
                <div className="flex justify-end">{price(line, index)}</div>
              </TableCell>
              <TableCell align="end">{total(line, index)}</TableCell>
            </TableRow>
          ))}
        </TableBody>
      </Table>
    </div>
  );
}
