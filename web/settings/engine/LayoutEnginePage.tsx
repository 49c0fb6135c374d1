import { ArrowLeft } from "lucide-react";
import { lazy, Suspense, useEffect } from "react";
import { useNavigate } from "react-router";
import { usePermission } from "../../shell/access/usePermission";
import { useTranslation } from "../../i18n/translation";
import { Button } from "../../ui";
import { LayoutProvider, useLayoutConfig } from "./LayoutProvider";

// The PDF renderer is heavy and browser-only: its chunk loads with the editor.
const LayoutEnginePreview = lazy(() => import("./LayoutEnginePreview"));

export const ENGINE_RIGHT = "printing.config.edit";

function EngineFrame() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { forceRetrySave } = useLayoutConfig();
  return (
    <div className="flex min-h-screen flex-col gap-4 p-4">
      <header className="flex flex-wrap items-center gap-3">
        <Button
          size="icon"
          variant="ghost"
          aria-label={t("common.back", "Back")}
          onClick={() => navigate("/")}
        >
          <ArrowLeft className="size-5 rtl:rotate-180" aria-hidden="true" />
        </Button>
        <div className="flex-1">
          <h1 className="text-xl font-semibold">
            {t("settings.engine_title", "Enterprise Layout Engine")}
          </h1>
          <p className="text-sm text-muted-foreground">
            {t("settings.engine_subtitle", "Design every printed document.")}
          </p>
        </div>
        <Button variant="outline" onClick={() => navigate("/")}>
          {t("common.cancel", "Cancel")}
        </Button>
        <Button
          data-testid="engine-save-exit"
          onClick={() => {
            forceRetrySave();
            navigate("/");
          }}
        >
          {t("settings.save_exit", "Save & Exit")}
        </Button>
      </header>
      <Suspense fallback={null}>
        <LayoutEnginePreview />
      </Suspense>
    </div>
  );
}

/** `/settings/engine`: this terminal's receipt, invoice and kitchen layouts. */
export default function LayoutEnginePage() {
  const navigate = useNavigate();
  const { check, isMounted } = usePermission();
  const allowed = check(ENGINE_RIGHT);
  useEffect(() => {
    if (isMounted && !allowed) navigate("/pos");
  }, [isMounted, allowed, navigate]);
  if (!isMounted || !allowed) return null;
  return (
    <LayoutProvider>
      <EngineFrame />
    </LayoutProvider>
  );
}
