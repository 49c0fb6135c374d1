import { AlertTriangle, History, Pencil, Plus, Scale, Trash2, Upload } from "lucide-react";
import { useMemo, useState } from "react";
import { usePermission } from "../shell/access/usePermission";
import { useDeleteGuard } from "../shell/deleteGuard/useDeleteGuard";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import {
  Badge,
  Button,
  EmptyState,
  SearchInput,
  Skeleton,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  type BadgeVariant,
} from "../ui";
import {
  IngredientHistoryDialog,
  IngredientImportDialog,
  StockAdjustDialog,
} from "./IngredientDialogs";
import { IngredientModal } from "./IngredientModal";
import type { Ingredient } from "./inventoryRecords";
import { InventoryShell } from "./InventoryShell";
import { stockStatus, type StockStatus } from "./stockStatus";
import { useInventoryStore } from "./useInventoryStore";

const STATUS_BADGE: Record<StockStatus, BadgeVariant> = {
  in_stock: "success",
  low_stock: "warning",
  out_of_stock: "destructive",
  negative: "destructive",
};

export default function IngredientsPage() {
  return (
    <InventoryShell>
      <Ingredients />
    </InventoryShell>
  );
}

type Open = {
  kind: "edit" | "adjust" | "history" | "import";
  ingredient: Ingredient | null;
} | null;

function Ingredients() {
  const { t, language } = useTranslation();
  const { fmt } = useCurrency();
  const { check } = usePermission();
  const { ingredients, suppliers, isLoading } = useInventoryStore();
  const [search, setSearch] = useState("");
  const [open, setOpen] = useState<Open>(null);
  const { attempt, dialog } = useDeleteGuard();
  const list = useMemo(() => {
    const q = search.trim().toLowerCase();
    return ingredients
      .filter((i) => !q || i.name.toLowerCase().includes(q) || i.category.toLowerCase().includes(q))
      .sort((a, b) => a.name.localeCompare(b.name, language));
  }, [ingredients, search, language]);
  const may = {
    create: check("inventory.create"),
    edit: check("inventory.edit"),
    delete: check("inventory.delete"),
    adjust: check("inventory.adjust"),
  };
  const close = (next: boolean) => !next && setOpen(null);
  const current = open?.ingredient
    ? (ingredients.find((i) => i.id === open.ingredient!.id) ?? open.ingredient)
    : null;
  const remove = (i: Ingredient) => {
    if (
      !window.confirm(
        t(
          "inventory.ing.delete_confirm",
          "Delete this ingredient? Its history stays in the ledger.",
        ),
      )
    )
      return;
    void attempt({
      remove: () => useInventoryStore.getState().deleteIngredient(i.id),
      deactivate: () => useInventoryStore.getState().updateIngredient(i.id, { isActive: false }),
    });
  };
  const addButton = (
    <Button
      data-testid="add-ingredient"
      onClick={() => setOpen({ kind: "edit", ingredient: null })}
    >
      <Plus aria-hidden="true" /> {t("inventory.ing.add", "Add Ingredient")}
    </Button>
  );

  return (
    <div className="flex flex-col gap-3" data-testid="ingredients-page">
      <div className="flex flex-wrap items-center gap-2">
        <SearchInput
          className="max-w-sm flex-1"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
          placeholder={t("inventory.ing.search", "Search ingredients…")}
        />
        {may.create ? (
          <>
            <Button variant="outline" onClick={() => setOpen({ kind: "import", ingredient: null })}>
              <Upload aria-hidden="true" /> {t("inventory.import.button", "Import")}
            </Button>
            {addButton}
          </>
        ) : null}
      </div>
      {isLoading && !ingredients.length ? (
        Array.from({ length: 6 }, (_, i) => <Skeleton key={i} className="h-10" />)
      ) : !list.length ? (
        <EmptyState
          title={t("inventory.ing.empty_title", "No ingredients yet")}
          description={t(
            "inventory.ing.empty_desc",
            "Create ingredients to track stock, recipes and waste.",
          )}
          action={may.create ? addButton : undefined}
        />
      ) : (
        <Table>
          <TableHeader>
            <TableRow>
              <TableHead>{t("inventory.ing.name", "Name")}</TableHead>
              <TableHead>{t("inventory.ing.stock", "Stock")}</TableHead>
              <TableHead className="hidden md:table-cell">
                {t("inventory.ing.min_stock", "Minimum Stock")}
              </TableHead>
              <TableHead className="hidden md:table-cell">
                {t("inventory.ing.cost", "Unit Cost")}
              </TableHead>
              <TableHead className="hidden md:table-cell">
                {t("inventory.common.value", "Value")}
              </TableHead>
              <TableHead>{t("inventory.common.actions", "Actions")}</TableHead>
            </TableRow>
          </TableHeader>
          <TableBody>
            {list.map((i) => {
              const status = stockStatus(i);
              return (
                <TableRow key={i.id} data-testid="ingredient-row">
                  <TableCell>
                    <p className="font-medium">{i.name}</p>
                    {i.category ? (
                      <p className="text-xs text-muted-foreground">{i.category}</p>
                    ) : null}
                  </TableCell>
                  <TableCell>
                    <Badge variant={STATUS_BADGE[status]} data-testid="ingredient-stock">
                      {status === "low_stock" || status === "negative" ? (
                        <AlertTriangle className="size-3" aria-hidden="true" />
                      ) : null}
                      {i.stock} {i.unit}
                    </Badge>
                  </TableCell>
                  <TableCell className="hidden md:table-cell">
                    {i.minStock ? `${i.minStock} ${i.unit}` : "—"}
                  </TableCell>
                  <TableCell className="hidden md:table-cell">{fmt(i.cost)}</TableCell>
                  <TableCell className="hidden md:table-cell">{fmt(i.stock * i.cost)}</TableCell>
                  <TableCell>
                    <div className="flex gap-1">
                      <Button
                        size="icon"
                        variant="ghost"
                        aria-label={t("inventory.ing.history", "History")}
                        onClick={() => setOpen({ kind: "history", ingredient: i })}
                      >
                        <History aria-hidden="true" />
                      </Button>
                      {may.adjust ? (
                        <Button
                          size="icon"
                          variant="ghost"
                          aria-label={t("inventory.adjust.title", "Adjust Stock")}
                          onClick={() => setOpen({ kind: "adjust", ingredient: i })}
                        >
                          <Scale aria-hidden="true" />
                        </Button>
                      ) : null}
                      {may.edit ? (
                        <Button
                          size="icon"
                          variant="ghost"
                          aria-label={t("inventory.ing.edit", "Edit Ingredient")}
                          onClick={() => setOpen({ kind: "edit", ingredient: i })}
                        >
                          <Pencil aria-hidden="true" />
                        </Button>
                      ) : null}
                      {may.delete ? (
                        <Button
                          size="icon"
                          variant="ghost"
                          aria-label={t("inventory.common.delete", "Delete")}
                          onClick={() => remove(i)}
                        >
                          <Trash2 aria-hidden="true" />
                        </Button>
                      ) : null}
                    </div>
                  </TableCell>
                </TableRow>
              );
            })}
          </TableBody>
        </Table>
      )}
      <IngredientModal
        open={open?.kind === "edit"}
        onOpenChange={close}
        ingredient={open?.kind === "edit" ? current : null}
        suppliers={suppliers}
      />
      <StockAdjustDialog
        open={open?.kind === "adjust"}
        onOpenChange={close}
        ingredient={open?.kind === "adjust" ? current : null}
      />
      <IngredientHistoryDialog
        open={open?.kind === "history"}
        onOpenChange={close}
        ingredient={open?.kind === "history" ? current : null}
      />
      <IngredientImportDialog open={open?.kind === "import"} onOpenChange={close} />
      {dialog}
    </div>
  );
}
