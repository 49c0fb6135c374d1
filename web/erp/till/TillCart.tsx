import { useVirtualizer } from "@tanstack/react-virtual";
import { Pencil, Trash2 } from "lucide-react";
import { memo, useEffect, useMemo, useRef, type ReactNode } from "react";
import { useCurrency } from "../../format/currency";
import { useTranslation } from "../../i18n/translation";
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
import { isOverridden, useRetailTillStore, type CartLine } from "./useRetailTillStore";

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
  index,
  selected,
  actions,
  measure,
}: {
  line: CartLine;
  index: number;
  selected: boolean;
  actions: RowActions;
  measure(row: HTMLTableRowElement | null): void;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  return (
    <TableRow
      ref={measure}
      data-index={index}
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

const ROW_ESTIMATE = 64;

/**
 * The basket: one row per line, the selected one highlighted and kept in view. Only the rows in
 * view are drawn, so a scan into a long basket lays out a screenful of rows, not every line.
 */
export function TillCart({ onEditQty }: { onEditQty(key: string): void }) {
  const { t } = useTranslation();
  const lines = useRetailTillStore((s) => s.lines);
  const selectedKey = useRetailTillStore((s) => s.selectedKey);
  // The screen's handler changes at every render; the rows get stable ones that call the latest.
  const latest = useRef(onEditQty);
  latest.current = onEditQty;
  const actions = useMemo<RowActions>(() => {
    const till = useRetailTillStore.getState();
    return {
      select: till.setSelected,
      editQty: (key) => latest.current(key),
      voidLine: till.removeLine,
    };
  }, []);

  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: lines.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_ESTIMATE,
    overscan: 10,
  });
  const selectedIndex = lines.findIndex((l) => l.key === selectedKey);
  useEffect(() => {
    if (selectedIndex >= 0) virtualizer.scrollToIndex(selectedIndex, { align: "auto" });
  }, [selectedIndex, lines.length, virtualizer]);
  const items = virtualizer.getVirtualItems();
  const padTop = items.length > 0 ? items[0].start : 0;
  const padBottom = items.length > 0 ? virtualizer.getTotalSize() - items[items.length - 1].end : 0;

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
    <div ref={scrollRef} className="min-h-0 flex-1 overflow-auto">
      <Table data-testid="till-cart" aria-rowcount={lines.length + 1}>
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
          {padTop > 0 && <tr aria-hidden="true" style={{ height: padTop }} />}
          {items.map((item) => {
            const line = lines[item.index];
            return (
              <CartRow
                key={line.key}
                line={line}
                index={item.index}
                selected={line.key === selectedKey}
                actions={actions}
                measure={virtualizer.measureElement}
              />
            );
          })}
          {padBottom > 0 && <tr aria-hidden="true" style={{ height: padBottom }} />}
        </TableBody>
      </Table>
    </div>
  );
}
