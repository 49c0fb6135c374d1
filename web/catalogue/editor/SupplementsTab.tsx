import { ImageIcon } from "lucide-react";
import { useCurrency } from "../../format";
import { cn, focusRing } from "../../ui";
import { toggleId } from "./editorForm";
import type { EditorTabProps } from "./tabProps";
import { useCatalogueStore } from "../useCatalogueStore";

export function SupplementsTab({ form, change, t }: EditorTabProps) {
  const supplements = useCatalogueStore((s) => s.supplements);
  const { fmt } = useCurrency();
  return (
    <div className="flex flex-col gap-3">
      <div>
        <h3 className="font-medium">{t("tab_supplements", "Supplements")}</h3>
        <p className="text-sm text-muted-foreground">
          {t(
            "product_supplements_help",
            "Pick the supplements offered with this item. Leave all unchecked to offer none.",
          )}
        </p>
      </div>
      {supplements.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          {t(
            "product_supplements_empty",
            "No supplements yet. Create them from the Supplements page.",
          )}
        </p>
      ) : (
        <div className="grid grid-cols-2 gap-2 sm:grid-cols-3">
          {supplements.map((s) => {
            const ticked = form.supplementIds.includes(s.id);
            return (
              <button
                key={s.id}
                type="button"
                aria-pressed={ticked}
                className={cn(
                  "flex items-center gap-2 rounded-lg border p-2 text-start text-sm",
                  ticked ? "border-primary bg-primary/10" : "hover:bg-accent",
                  focusRing,
                )}
                onClick={() => change({ supplementIds: toggleId(form.supplementIds, s.id) })}
              >
                {s.image ? (
                  <img
                    src={s.image}
                    alt=""
                    className="size-10 rounded-md object-cover"
                    onError={(e) => (e.currentTarget.style.display = "none")}
                  />
                ) : (
                  <ImageIcon className="size-10 p-2 text-muted-foreground" aria-hidden="true" />
                )}
                <span className="flex min-w-0 flex-col">
                  <span className="truncate font-medium">{s.name}</span>
                  <span className="text-muted-foreground">{fmt(s.price)}</span>
                </span>
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
