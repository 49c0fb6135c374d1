import { Pencil, Trash2 } from "lucide-react";
import { useEffect, useRef, type ReactNode } from "react";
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
  const { fmt } = useCurrency();
  const selectedRow = useRef<HTMLTableRowElement | null>(null);
  useEffect(() => {
    selectedRow.current?.scrollIntoView({ block: "nearest" });
  }, [selectedKey]);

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
          {lines.map((line) => {
            const selected = line.key === selectedKey;
            return (
              <TableRow
                key={line.key}
                ref={selected ? selectedRow : undefined}
                onClick={() => onSelect(line.key)}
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
                  {line.barcode && (
                    <p className="font-mono text-xs text-muted-foreground">{line.barcode}</p>
                  )}
                </TableCell>
                <TableCell align="end" data-testid="line-qty">
                  {line.qty}
                </TableCell>
                <TableCell align="end">
                  <span data-testid="line-price">{fmt(line.unitPrice)}</span>
                  {isOverridden(line) && (
                    <p className="text-xs text-muted-foreground line-through">
                      {fmt(line.catalogUnitPrice)}
                    </p>
                  )}
                </TableCell>
                <TableCell align="end" data-testid="line-total">
                  {fmt(line.unitPrice * line.qty)}
                </TableCell>
                <TableCell align="end" className="whitespace-nowrap">
                  <LineButton
                    label={t("erp.pos.edit_qty", "Change quantity")}
                    onPress={() => onEditQty(line.key)}
                  >
                    <Pencil className="size-4" aria-hidden="true" />
                  </LineButton>
                  <LineButton
                    label={t("erp.pos.void_line", "Void line")}
                    onPress={() => onVoid(line.key)}
                  >
                    <Trash2 className="size-4" aria-hidden="true" />
                  </LineButton>
                </TableCell>
              </TableRow>
            );
          })}
        </TableBody>
      </Table>
    </div>
  );
}
