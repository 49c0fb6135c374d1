import { Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { BottomNav } from "../shell/header/BottomNav";
import { usePermission } from "../shell/access/usePermission";
import { messageOf } from "../shell/errorMessage";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import { Button, Card, CardContent, Input, PageHeader, Spinner } from "../ui";
import { deleteCategory } from "./catalogApi";
import { erpPage } from "./ErpRouteGuard";
import { useCatalogStore } from "./useCatalogStore";

/** /erp/categories: the retail catalogue's flat list of categories. */
function CategoryScreen() {
  const { t } = useTranslation();
  const { check } = usePermission();
  const categories = useCatalogStore((s) => s.categories);
  const isLoading = useCatalogStore((s) => s.isLoading);
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);
  const mayEdit = check("erp.products.edit");

  useEffect(() => void useCatalogStore.getState().load(), []);

  const add = async () => {
    const trimmed = name.trim();
    if (!trimmed || busy) return;
    setBusy(true);
    try {
      await useCatalogStore
        .getState()
        .createCategory({ name: trimmed, sortOrder: categories.length });
      setName("");
    } catch (error) {
      toastError(t("erp.categories.save_failed", "Could not save the category"), messageOf(error));
    } finally {
      setBusy(false);
    }
  };

  const remove = async (id: string) => {
    try {
      await deleteCategory(id);
      await useCatalogStore.getState().load(true);
    } catch {
      toast({
        title: t(
          "erp.categories.delete_blocked",
          "This category cannot be deleted because products use it",
        ),
        variant: "destructive",
      });
    }
  };

  return (
    <main
      className="mx-auto flex max-w-2xl flex-col gap-4 p-gutter pb-24"
      data-testid="erp-categories"
    >
      <PageHeader
        title={t("erp.categories", "Categories")}
        subtitle={t("erp.categories_desc", "Organize the ERP catalog")}
      />
      {mayEdit && (
        <div className="flex gap-2">
          <Input
            value={name}
            onChange={(e) => setName(e.target.value)}
            onKeyDown={(e) => e.key === "Enter" && void add()}
            placeholder={t("erp.categories.new_placeholder", "New category name")}
            aria-label={t("erp.categories.new_placeholder", "New category name")}
            data-testid="category-new-name"
          />
          <Button
            onClick={() => void add()}
            disabled={busy || !name.trim()}
            data-testid="category-add"
          >
            {t("erp.categories.add", "Add")}
          </Button>
        </div>
      )}
      <Card>
        <CardContent className="flex flex-col divide-y divide-border pt-2">
          {isLoading && categories.length === 0 ? (
            <Spinner />
          ) : categories.length === 0 ? (
            <p className="py-3 text-sm text-muted-foreground">
              {t("erp.categories.empty", "No categories yet.")}
            </p>
          ) : (
            categories.map((c) => (
              <div
                key={c.id}
                className="flex items-center justify-between py-2"
                data-testid="category-row"
              >
                <span>{c.name}</span>
                {mayEdit && (
                  <Button
                    size="icon"
                    variant="ghost"
                    aria-label={t("common.delete", "Delete")}
                    onClick={() => void remove(c.id)}
                  >
                    <Trash2 className="size-4" aria-hidden="true" />
                  </Button>
                )}
              </div>
            ))
          )}
        </CardContent>
      </Card>
      <BottomNav />
    </main>
  );
}

export default erpPage("erp.products.view", CategoryScreen);
