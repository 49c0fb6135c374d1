import type { Translate } from "../../i18n/translation";
import { Callout } from "../../ui";
import type { ImportOutcome } from "../menuImport";

/** The import's outcome: what was created, what was skipped and what failed. */
export function ImportDone({ outcome, t }: { outcome: ImportOutcome; t: Translate }) {
  const failed = outcome.failures.length > 0;
  return (
    <div className="flex flex-col gap-3" data-testid="import-done">
      <Callout tone={failed ? "warning" : "success"} role="status">
        <p className="font-medium">
          {failed
            ? t("products.import_done_partial", "Import finished with problems")
            : t("products.import_done_title", "Import complete")}
        </p>
        <p className="text-sm">
          {t(
            "products.import_done_summary",
            "{{categories}} categories and {{products}} products created, {{skipped}} skipped.",
            {
              categories: outcome.categoriesCreated,
              products: outcome.productsCreated,
              skipped: outcome.productsSkipped,
            },
          )}
        </p>
        {outcome.placeholdersCreated > 0 ? (
          <p className="text-sm">
            {t(
              "products.import_done_placeholders",
              "{{count}} were created inactive because the file stated no price.",
              { count: outcome.placeholdersCreated },
            )}
          </p>
        ) : null}
      </Callout>
      {failed ? (
        <div className="flex flex-col gap-1 text-sm" data-testid="import-failures">
          <p className="font-medium">
            {t("products.import_failures", "{{count}} items could not be created", {
              count: outcome.failures.length,
            })}
          </p>
          <ul className="flex flex-col gap-1">
            {outcome.failures.map((f, i) => (
              <li key={i}>
                <span className="font-medium">
                  {f.kind === "product" && f.categoryName
                    ? `${f.categoryName} → ${f.name}`
                    : f.name}
                </span>
                <span className="text-muted-foreground"> {f.message}</span>
              </li>
            ))}
          </ul>
        </div>
      ) : null}
    </div>
  );
}
