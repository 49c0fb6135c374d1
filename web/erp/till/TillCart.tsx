import { Pencil, Trash2 } from "lucide-react";
import { memo, useEffect, useMemo, useRef, type ReactNode } from "react";
import { useCurrency } from "../../shell/format/currency";
import { useTranslation } from "../../shell/i18n";
import {
  Button,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  cn,
} from "../../ui";
import { isOverridden, type CartLine } from "./useRetailTillStore";

// A row's own button: pressing it does not also select the row.
function LineButton({
  label,
  onPress,
  children,
}: {
  label: string;
  onPress(): void;
  children: ReactNode;
}) {
  return (
    <Button
      size="icon"
      variant="ghost"
      aria-label={label}
      onClick={(e) => {
        e.stopPropagation();
        onPress();
      }}
    >
      {children}
    </Button>
  );
}

interface RowActions {
  select(key: string): void;
  editQty(key: string): void;
  voidLine(key: string): void;
}

// One line of the basket. A scan changes one line (or adds one), so only that row redraws:
// with a long basket, redrawing every row would not fit in a frame.
const CartRow = memo(function CartRow({
  line,
  selected,
  actions,
}: {
  line: CartLine;
  selected: boolean;
  actions: RowActions;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const ref = useRef<HTMLTableRowElement>(null);
  useEffect(() => {
    if (selected) ref.current?.scrollIntoView({ block: "nearest" });
  }, [selected]);
  return (
    <TableRow
      ref={ref}
      onClick={() => actions.select(line.key)}
      className={cn("cursor-pointer", selected && "bg-accent")}
      data-testid="cart-line"
      data-selected={selected}
    >
      <TableCell>
        <p className="font-medium">{line.productName}</p>
        {line.variantName && line.variantName !== "Default" && (
          <p className="text-sm text-muted-foreground">{line.variantName}</p>
        )}
        {line.packQty > 1 && (
          <p className="text-sm text-muted-foreground">
            {t("erp.pos.pack_of", "Pack of {{qty}}", { qty: line.packQty })}
          </p>
        )}
        {line.barcode && <p className="font-mono text-xs text-muted-foreground">{line.barcode}</p>}
      </TableCell>
      <TableCell align="end" data-testid="line-qty">
        {line.qty}
      </TableCell>
      <TableCell align="end">
        <span data-testid="line-price">{fmt(line.unitPrice)}</span>
        {isOverridden(line) && (
          <p className="text-xs text-muted-foreground line-through">{fmt(line.catalogUnitPrice)}</p>
        )}
      </TableCell>
      <TableCell align="end" data-testid="line-total">
        {fmt(line.unitPrice * line.qty)}
      </TableCell>
      <TableCell align="end" className="whitespace-nowrap">
        <LineButton
          label={t("erp.pos.edit_qty", "Change quantity")}
          onPress={() => actions.editQty(line.key)}
        >
          <Pencil className="size-4" aria-hidden="true" />
        </LineButton>
        <LineButton
          label={t("erp.pos.void_line", "Void line")}
          onPress={() => actions.voidLine(line.key)}
        >
          <Trash2 className="size-4" aria-hidden="true" />
        </LineButton>
      </TableCell>
    </TableRow>
  );
});

/** The basket: one row per line, the selected one highlighted and kept in view. */
export function TillCart({
  lines,
  selectedKey,
  onSelect,
  onEditQty,
  onVoid,
}: {
  lines: CartLine[];
  selectedKey: string | null;
  onSelect(key: string): void;
  onEditQty(key: string): void;
  onVoid(key: string): void;
}) {
  const { t } = useTranslation();
  // The screen's handlers change at every render; the rows get stable ones that call the latest.
  const latest = useRef({ onSelect, onEditQty, onVoid });
  latest.current = { onSelect, onEditQty, onVoid };
  const actions = useMemo<RowActions>(
    () => ({
      select: (key) => latest.current.onSelect(key),
      editQty: (key) => latest.current.onEditQty(key),
      voidLine: (key) => latest.current.onVoid(key),
    }),
    [],
  );

  if (lines.length === 0)
    return (
      <p
        className="flex flex-1 items-center justify-center text-muted-foreground"
        data-testid="cart-empty"
      >
        {t("erp.pos.cart_empty", "Scan an item to begin")}
      </p>
    );
  return (
    <div className="flex-1 overflow-auto">
      <Table data-testid="till-cart">
        <TableHeader>
          <TableRow>
            <TableHead>{t("erp.pos.col_item", "Item")}</TableHead>
            <TableHead align="end">{t("erp.pos.col_qty", "Qty")}</TableHead>
            <TableHead align="end">{t("erp.pos.col_price", "Price")}</TableHead>
            <TableHead align="end">{t("erp.pos.col_total", "Total")}</TableHead>
            <TableHead />
          </TableRow>
        </TableHeader>
        <TableBody>
          {lines.map((line) => (
            <CartRow
              key={line.key}
              line={line}
              selected={line.key === selectedKey}
              actions={actions}
            />
          ))}
        </TableBody>
      </Table>
    </div>
  );
}
