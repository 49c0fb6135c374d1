import { FileUp } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { messageOf } from "../../shell/errorMessage";
import { useTranslation } from "../../i18n/translation";
import { Button, Callout, cn, focusRing, FormDialog, Progress } from "../../ui";
import { parseMenuFile, planMenuImport, type MenuIssue, type UnpricedHandling } from "../menuFile";
import { importMenuJson, type ImportOutcome, type ImportProgress } from "../menuImport";
import { ImportDone } from "./ImportDone";
import { ImportPreview } from "./ImportPreview";
import { useCatalogueStore } from "../useCatalogueStore";

type Step = "select" | "preview" | "importing" | "done";

const FURTHER_ERRORS = 5;

/** The outcome when the import itself threw: nothing counted, one failure named after the file. */
export function thrownOutcome(fileName: string, error: unknown): ImportOutcome {
  return {
    categoriesCreated: 0,
    categoriesReused: 0,
    productsCreated: 0,
    productsSkipped: 0,
    placeholdersCreated: 0,
    failures: [{ kind: "category", name: fileName, message: messageOf(error) }],
  };
}

export function MenuImportDialog({
  open,
  onOpenChange,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  const { t } = useTranslation();
  const categories = useCatalogueStore((s) => s.categories);
  const products = useCatalogueStore((s) => s.products);
  const fileRef = useRef<HTMLInputElement>(null);
  const [step, setStep] = useState<Step>("select");
  const [fileName, setFileName] = useState("");
  const [text, setText] = useState("");
  const [refusal, setRefusal] = useState<MenuIssue[] | null>(null);
  const [unpriced, setUnpriced] = useState<UnpricedHandling>("skip");
  const [progress, setProgress] = useState<ImportProgress | null>(null);
  const [outcome, setOutcome] = useState<ImportOutcome | null>(null);

  const reset = () => {
    setStep("select");
    setFileName("");
    setText("");
    setRefusal(null);
    setUnpriced("skip");
    setProgress(null);
    setOutcome(null);
    if (fileRef.current) fileRef.current.value = "";
  };
  useEffect(() => {
    if (open) reset();
  }, [open]);

  const parsed = useMemo(() => (text ? parseMenuFile(text) : null), [text]);
  const plan = useMemo(
    () =>
      parsed?.menu
        ? planMenuImport(parsed.menu, categories, products, unpriced, parsed.issues)
        : null,
    [parsed, categories, products, unpriced],
  );

  const read = async (file: File | undefined) => {
    if (!file) return;
    try {
      const content = await file.text();
      const result = parseMenuFile(content);
      setFileName(file.name);
      if (!result.menu) {
        setRefusal(result.issues.filter((i) => i.severity === "error"));
        setText("");
        return;
      }
      setRefusal(null);
      setText(content);
      setStep("preview");
    } catch (error) {
      setRefusal([{ severity: "error", path: "(file)", message: messageOf(error) }]);
    } finally {
      if (fileRef.current) fileRef.current.value = "";
    }
  };

  const confirm = async () => {
    if (!plan || plan.nothingToDo) return;
    setStep("importing");
    try {
      setOutcome(await importMenuJson(plan, setProgress));
    } catch (error) {
      setOutcome(thrownOutcome(fileName, error));
    }
    setStep("done");
  };

  const phaseText = {
    categories: t("products.import_phase_categories", "Creating categories…"),
    products: t("products.import_phase_products", "Creating products…"),
    refresh: t("products.import_phase_refresh", "Refreshing the menu…"),
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={(next) => step !== "importing" && onOpenChange(next)}
      size="lg"
      hideClose={step === "importing"}
      data-testid="menu-import-dialog"
      title={t("products.import_menu_title", "Import Menu JSON")}
      description={t(
        "products.import_menu_desc",
        "Create categories and products from a structured JSON file. Nothing is written until you confirm.",
      )}
      footer={
        <>
          {step === "select" ? (
            <Button variant="outline" onClick={() => onOpenChange(false)}>
              {t("products.cancel", "Cancel")}
            </Button>
          ) : null}
          {step === "preview" && plan ? (
            <>
              <Button variant="outline" onClick={reset}>
                {t("products.import_choose_another", "Choose another file")}
              </Button>
              <Button
                data-testid="import-confirm"
                disabled={plan.nothingToDo}
                onClick={() => void confirm()}
              >
                {plan.nothingToDo
                  ? t("products.import_nothing_to_do", "Nothing to import")
                  : t(
                      "products.import_confirm",
                      "Import {{products}} products, {{categories}} categories",
                      {
                        products: plan.summary.productsToCreate,
                        categories: plan.summary.categoriesToCreate,
                      },
                    )}
              </Button>
            </>
          ) : null}
          {step === "done" ? (
            <Button data-testid="import-close" onClick={() => onOpenChange(false)}>
              {t("products.import_close", "Done")}
            </Button>
          ) : null}
        </>
      }
    >
      {step === "select" ? (
        <div className="flex flex-col gap-3">
          <button
            type="button"
            data-testid="import-drop-zone"
            className={cn(
              "flex flex-col items-center gap-2 rounded-xl border-2 border-dashed p-8 text-center hover:bg-accent",
              focusRing,
            )}
            onClick={() => fileRef.current?.click()}
            onDragOver={(e) => e.preventDefault()}
            onDrop={(e) => {
              e.preventDefault();
              void read(e.dataTransfer.files[0]);
            }}
          >
            <FileUp className="size-8 text-muted-foreground" aria-hidden="true" />
            <span className="font-medium">
              {t("products.import_pick_file", "Choose a JSON file")}
            </span>
            <span className="text-sm text-muted-foreground">
              {t("products.import_pick_hint", "Drag it here, or click to browse")}
            </span>
          </button>
          <input
            ref={fileRef}
            data-testid="import-file"
            type="file"
            accept=".json,application/json"
            className="sr-only"
            onChange={(e) => void read(e.target.files?.[0])}
          />
          {refusal ? (
            <Callout tone="destructive" role="alert" data-testid="import-refusal">
              <p className="font-medium">
                {t("products.import_cannot_read", "This file cannot be imported")}
              </p>
              <p className="text-sm">
                {refusal[0]?.message ??
                  t("products.import_invalid_file", "The file is not a valid menu document.")}
              </p>
              {refusal.slice(1, 1 + FURTHER_ERRORS).map((issue, i) => (
                <p key={i} className="text-xs">
                  {issue.path} — {issue.message}
                </p>
              ))}
            </Callout>
          ) : null}
        </div>
      ) : null}

      {step === "preview" && plan ? (
        <ImportPreview
          plan={plan}
          fileName={fileName}
          unpriced={unpriced}
          onUnpriced={setUnpriced}
          t={t}
        />
      ) : null}

      {step === "importing" ? (
        <div className="flex flex-col gap-3" data-testid="import-progress">
          <div className="flex justify-between text-sm">
            <span>{progress ? phaseText[progress.phase] : phaseText.categories}</span>
            <span>
              {progress?.done ?? 0}/{progress?.total ?? 0}
            </span>
          </div>
          <Progress
            value={
              progress && progress.total > 0
                ? Math.round((progress.done / progress.total) * 100)
                : 0
            }
          />
          <p className="truncate text-sm text-muted-foreground">{progress?.label}</p>
          <p className="text-xs text-muted-foreground">
            {t("products.import_do_not_close", "Keep this window open until the import finishes.")}
          </p>
        </div>
      ) : null}

      {step === "done" && outcome ? <ImportDone outcome={outcome} t={t} /> : null}
    </FormDialog>
  );
}
