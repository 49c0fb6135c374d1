import type { Translate } from "../../i18n/translation";
import { Badge, Callout, RadioGroup } from "../../ui";
import type { ImportPlan, UnpricedHandling } from "../menuFile";

const ISSUES_SHOWN = 50;

function Figure({ label, value }: { label: string; value: number }) {
  return (
    <div className="flex flex-col rounded-lg border p-3">
      <span className="text-2xl font-semibold">{value}</span>
      <span className="text-xs text-muted-foreground">{label}</span>
    </div>
  );
}

function Line({ label, value, hint }: { label: string; value: number; hint?: string }) {
  return (
    <div className="flex items-start justify-between gap-3 text-sm">
      <span className="flex flex-col">
        <span>{label}</span>
        {hint ? <span className="text-xs text-muted-foreground">{hint}</span> : null}
      </span>
      <span className="font-medium">{value}</span>
    </div>
  );
}

/** What an import of the chosen file would do, before anything is written. */
export function ImportPreview({
  plan,
  fileName,
  unpriced,
  onUnpriced,
  t,
}: {
  plan: ImportPlan;
  fileName: string;
  unpriced: UnpricedHandling;
  onUnpriced: (handling: UnpricedHandling) => void;
  t: Translate;
}) {
  const s = plan.summary;
  const unpricedCount = s.productsSkippedUnpriced + s.placeholders;
  const issues = [
    ...plan.issues.filter((i) => i.severity === "error"),
    ...plan.issues.filter((i) => i.severity === "warning"),
  ].slice(0, ISSUES_SHOWN);
  return (
    <div className="flex flex-col gap-4" data-testid="import-preview">
      <div className="flex flex-wrap items-center gap-2">
        <span className="font-medium">
          {plan.restaurantName || t("products.import_unnamed_restaurant", "Untitled menu")}
        </span>
        {plan.currency ? <Badge variant="secondary">{plan.currency}</Badge> : null}
        <span className="text-xs text-muted-foreground">{fileName}</span>
      </div>
      <div className="grid grid-cols-2 gap-2 sm:grid-cols-4">
        <Figure
          label={t("products.import_stat_categories", "Categories")}
          value={s.categoriesInFile}
        />
        <Figure label={t("products.import_stat_products", "Products")} value={s.productsInFile} />
        <Figure
          label={t("products.import_stat_will_create", "To create")}
          value={s.productsToCreate}
        />
        <Figure label={t("products.import_stat_review", "Need review")} value={s.needsReview} />
      </div>
      <div className="flex flex-col gap-2">
        <Line
          label={t("products.import_line_categories_new", "New categories")}
          value={s.categoriesToCreate}
        />
        <Line
          label={t("products.import_line_categories_reused", "Existing categories reused")}
          hint={t(
            "products.import_line_categories_reused_hint",
            "Matched by name and left exactly as they are.",
          )}
          value={s.categoriesReused}
        />
        <Line
          label={t("products.import_line_duplicates", "Products already in the menu")}
          hint={t("products.import_line_duplicates_hint", "Skipped, never overwritten.")}
          value={s.productsSkippedExisting}
        />
      </div>
      {unpricedCount > 0 ? (
        <Callout tone="warning" className="flex flex-col gap-3" data-testid="import-unpriced">
          <div>
            <p className="font-medium">
              {t("products.import_unpriced_title", "{{count}} products have no price", {
                count: unpricedCount,
              })}
            </p>
            <p className="text-sm">
              {t(
                "products.import_unpriced_desc",
                "The file states no usable price for these, and Quenzo will not invent one.",
              )}
            </p>
          </div>
          <RadioGroup
            value={unpriced}
            onValueChange={(v) => onUnpriced(v as UnpricedHandling)}
            options={[
              {
                value: "skip",
                label: (
                  <span className="flex flex-col">
                    <span>{t("products.import_unpriced_skip", "Skip them (recommended)")}</span>
                    <span className="text-xs text-muted-foreground">
                      {t(
                        "products.import_unpriced_skip_hint",
                        "Nothing is written. Add them once you know the price.",
                      )}
                    </span>
                  </span>
                ),
              },
              {
                value: "placeholder",
                label: (
                  <span className="flex flex-col">
                    <span>
                      {t("products.import_unpriced_placeholder", "Import as inactive placeholders")}
                    </span>
                    <span className="text-xs text-muted-foreground">
                      {t(
                        "products.import_unpriced_placeholder_hint",
                        "Created inactive and flagged for review, so they can never be sold at a placeholder price.",
                      )}
                    </span>
                  </span>
                ),
              },
            ]}
          />
        </Callout>
      ) : null}
      {plan.issues.length > 0 ? (
        <details open={s.errors > 0} className="rounded-lg border p-3 text-sm">
          <summary className="cursor-pointer font-medium">
            {t("products.import_issues", "{{errors}} errors, {{warnings}} warnings", {
              errors: s.errors,
              warnings: s.warnings,
            })}
          </summary>
          <ul className="mt-2 flex flex-col gap-1">
            {issues.map((issue, i) => (
              <li key={i} className="flex flex-wrap gap-2">
                <Badge variant={issue.severity === "error" ? "destructive" : "warning"}>
                  {issue.severity === "error"
                    ? t("products.import_severity_error", "Error")
                    : t("products.import_severity_warning", "Warning")}
                </Badge>
                <span className="font-mono text-xs text-muted-foreground">{issue.path}</span>
                <span>{issue.message}</span>
              </li>
            ))}
          </ul>
        </details>
      ) : null}
      <details className="rounded-lg border p-3 text-sm">
        <summary className="cursor-pointer font-medium">
          {t("products.import_breakdown", "Category breakdown")}
        </summary>
        <ul className="mt-2 flex flex-col gap-1">
          {plan.categories.map((c, i) => (
            <li key={i} className="flex items-center justify-between gap-2">
              <span>{c.category.name}</span>
              <span className="flex gap-2">
                {c.action === "reuse" ? (
                  <Badge variant="outline">{t("products.import_tag_existing", "existing")}</Badge>
                ) : null}
                <span className="text-muted-foreground">
                  {t("products.import_n_of_m", "{{n}} of {{m}} new", {
                    n: c.products.filter((p) => p.action === "create").length,
                    m: c.products.length,
                  })}
                </span>
              </span>
            </li>
          ))}
        </ul>
      </details>
      {plan.nothingToDo ? (
        <Callout tone="success" role="status">
          {t(
            "products.import_already_imported",
            "Everything in this file is already in your menu — there is nothing to import.",
          )}
        </Callout>
      ) : null}
    </div>
  );
}
