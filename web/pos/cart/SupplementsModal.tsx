import { ImageOff } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { supplementsApi, type SupplementRecord } from "../../catalogue/supplementsApi";
import { Num, useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { Button, FormDialog, SearchInput, Spinner } from "../../ui";
import { usePosStore } from "../state/usePosStore";
import { visibleSupplementsFor } from "../state/visibleSupplements";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";

export interface SupplementsModalProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** The cart line the supplements go on. */
  parentCartId: string | null;
  onAddSupplement?(supplement: { id: string; name: string; price: number }): void;
}

/** The supplements a line's product allows, added one press at a time; stays open. */
export function SupplementsModal(props: SupplementsModalProps) {
  const { open, onOpenChange, parentCartId, onAddSupplement } = props;
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const [supplements, setSupplements] = useState<SupplementRecord[]>([]);
  const [loading, setLoading] = useState(false);
  const [search, setSearch] = useState("");
  const line = usePosStore((s) => s.orderItems.find((l) => l.cartId === parentCartId));
  const product = useCatalogueStore((s) =>
    line ? s.products.find((p) => p.id === line.id) : undefined,
  );

  useEffect(() => {
    if (!open) return;
    let current = true;
    setSearch("");
    setLoading(true);
    supplementsApi
      .getAll({ activeOnly: true })
      .then((list) => current && setSupplements(list))
      .catch((error) => {
        console.error("[POS] Failed to load supplements:", error);
        if (current) setSupplements([]);
      })
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [open]);

  const offered = useMemo(() => {
    if (!line) return [];
    const needle = search.trim().toLowerCase();
    const found = supplements.filter((s) => s.name.toLowerCase().includes(needle));
    return visibleSupplementsFor(found, product);
  }, [line, product, search, supplements]);

  const add = (s: SupplementRecord) => {
    const supplement = { id: s.id, name: s.name, price: s.price };
    if (onAddSupplement) onAddSupplement(supplement);
    else if (parentCartId) usePosStore.getState().addSupplementToItem(parentCartId, supplement);
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      data-testid="supplements-modal"
      title={
        <>
          {t("supplements.title", "Supplements")}
          {line && ` → ${line.name}`}
        </>
      }
      footer={
        <>
          <Button onClick={() => onOpenChange(false)}>{t("common.done", "Done")}</Button>
        </>
      }
    >
      <SearchInput
        autoFocus
        placeholder={t("supplements.search_placeholder", "Search supplements...")}
        value={search}
        onChange={(e) => setSearch(e.target.value)}
      />
      <div className="max-h-[50vh] overflow-y-auto">
        {loading ? (
          <div className="flex justify-center py-8">
            <Spinner />
          </div>
        ) : offered.length === 0 ? (
          <p className="py-8 text-center text-sm text-muted-foreground">
            {t("supplements.no_results", "No supplements found.")}
          </p>
        ) : (
          <div className="grid grid-cols-2 gap-2 sm:grid-cols-3">
            {offered.map((s) => (
              <button
                key={s.id}
                type="button"
                data-testid="supplement-option"
                onClick={() => add(s)}
                className="flex flex-col items-center gap-1 rounded-lg border border-border p-2 text-sm hover:bg-accent"
              >
                {s.image ? (
                  <img
                    src={s.image}
                    alt=""
                    className="size-12 rounded-md object-cover"
                    onError={(e) => (e.currentTarget.style.display = "none")}
                  />
                ) : (
                  <ImageOff className="size-12 p-3 text-muted-foreground" aria-hidden="true" />
                )}
                <span className="font-medium">{s.name}</span>
                <Num className="text-muted-foreground">{fmt(s.price)}</Num>
              </button>
            ))}
          </div>
        )}
      </div>
    </FormDialog>
  );
}
