import { Lock, Package, Plus, Tags } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { usePermission } from "../../shell/access/usePermission";
import { isTokenValid, useUserStore } from "../../shell/access/userStore";
import { useDeleteGuard } from "../../shell/deleteGuard/useDeleteGuard";
import { messageOf } from "../../shell/errorMessage";
import { BottomNav } from "../../shell/header/BottomNav";
import { useTranslation } from "../../i18n/translation";
import { toast, toastError } from "../../shell/providers/toast";
import { useSettingsStore } from "../../settings/useSettingsStore";
import {
  Badge,
  Button,
  ConfirmDialog,
  EmptyState,
  PageHeader,
  Switch,
  Tabs,
  TabsList,
  TabsTrigger,
} from "../../ui";
import { serverProblems } from "../editor/editorRules";
import { ProductEditor, type SaveProduct } from "../editor/ProductEditor";
import { downloadMenuExample, exportMenuJson } from "../menuTools";
import { CategoryEditorDialog } from "./CategoryEditorDialog";
import { ClearAllDialog } from "./ClearAllDialog";
import { BoardCard, CategoryCards, ProductGrid, ProductTable } from "./ProductLists";
import { ProductsMenu } from "./ProductsMenu";
import {
  categoryFormOf,
  categoryInputOf,
  filterProducts,
  menuEntries,
  NO_FILTERS,
  PRODUCT_RIGHTS as R,
  START_CATEGORY_FORM,
  type MenuEntry,
} from "./productsPage";
import { ProductsToolbar } from "./ProductsToolbar";
import { ReorderBoard } from "./ReorderBoard";
import { MenuImportDialog } from "./MenuImportDialog";
import { productChangedOnBothSides, useCatalogueStore } from "../useCatalogueStore";
import type { Category, Product } from "../catalogueForms";

type Tab = "products" | "categories";
type DeleteRequest = { type: "product"; item: Product } | { type: "category"; item: Category };

/** The /products screen: the menu's products and categories. */
export default function ProductsPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { check, isMounted } = usePermission();
  const store = useCatalogueStore();
  const { categories, products } = store;
  const error = useSettingsStore((s) => s.error);
  const deleteGuard = useDeleteGuard();

  const [tab, setTab] = useState<Tab>("products");
  const [filters, setFilters] = useState(NO_FILTERS);
  const [view, setView] = useState<"grid" | "list">("grid");
  const [reorder, setReorder] = useState(false);
  const [board, setBoard] = useState<string[]>([]);
  const [unsaved, setUnsaved] = useState(false);
  const [savingOrder, setSavingOrder] = useState(false);
  const [editor, setEditor] = useState<{ open: boolean; product: Product | null }>({
    open: false,
    product: null,
  });
  const [categoryDialog, setCategoryDialog] = useState<{ open: boolean; id?: string }>({
    open: false,
  });
  const [categoryForm, setCategoryForm] = useState(START_CATEGORY_FORM);
  const [savingCategory, setSavingCategory] = useState(false);
  const [deleteRequest, setDeleteRequest] = useState<DeleteRequest | null>(null);
  const [clearOpen, setClearOpen] = useState(false);
  const [importOpen, setImportOpen] = useState(false);

  useEffect(() => {
    if (isTokenValid() && useUserStore.getState().currentUser)
      useUserStore
        .getState()
        .syncUsers()
        .catch((e) => console.warn("[Products] Failed to refresh users:", e));
    else navigate("/");
  }, [navigate]);

  const shown = useMemo(() => filterProducts(products, filters), [products, filters]);

  if (!isMounted) return null;

  const canProducts = check(R.itemsView);
  const canCategories = check(R.categoryView);
  if (!canProducts && !canCategories)
    return (
      <div data-testid="products-denied" className="flex min-h-screen items-center justify-center">
        <EmptyState
          className="text-destructive"
          icon={<Lock />}
          title={t("products.access_denied", "Access Denied")}
          description={t(
            "products.no_permission_manage_menu",
            "You do not have permission to manage the menu.",
          )}
          action={<Button onClick={() => navigate(-1)}>{t("products.go_back", "Go Back")}</Button>}
        />
      </div>
    );

  if (error)
    return (
      <div
        data-testid="products-error"
        className="flex min-h-screen flex-col items-center justify-center gap-4 p-gutter"
      >
        <p className="text-center text-destructive">
          {t("products.error_loading_menu", "Error loading menu data:")} {error}
        </p>
        <Button onClick={() => window.location.reload()}>{t("products.retry", "Retry")}</Button>
      </div>
    );

  const current: Tab =
    tab === "products" && !canProducts
      ? "categories"
      : tab === "categories" && !canCategories
        ? "products"
        : tab;

  /** Runs an action only while its right still holds; otherwise says so. */
  const allowed = (permission: string): boolean => {
    if (check(permission)) return true;
    toastError(
      t("products.access_denied", "Access Denied"),
      t("products.no_permission_manage_menu", "You do not have permission to manage the menu."),
    );
    return false;
  };

  const storeOrder = (which: Tab) =>
    which === "products" ? shown.map((p) => p.id) : categories.map((c) => c.id);

  const leaveUnsaved = () =>
    !unsaved ||
    window.confirm(
      t("products.leave_reorder_confirm", "You have unsaved changes. Leave reorder mode?"),
    );

  const toggleReorder = () => {
    if (reorder && !leaveUnsaved()) return;
    if (!reorder) setBoard(storeOrder(current));
    setReorder(!reorder);
    setUnsaved(false);
  };

  const changeTab = (next: Tab) => {
    if (reorder) {
      if (!leaveUnsaved()) return;
      setBoard(storeOrder(next));
      setUnsaved(false);
    }
    setTab(next);
  };

  const saveOrder = async () => {
    setSavingOrder(true);
    try {
      if (current === "products") await store.reorderProducts(board);
      else await store.reorderCategories(board);
      toast({
        title: t("products.success", "Success"),
        description: t("products.order_saved", "Menu order saved successfully"),
      });
      setUnsaved(false);
      setReorder(false);
    } catch (e) {
      toastError(t("products.error", "Error"), messageOf(e, "Failed to save menu order"));
    } finally {
      setSavingOrder(false);
    }
  };

  const openProduct = (product: Product | null) => {
    if (allowed(product ? R.itemsEdit : R.itemsAdd)) setEditor({ open: true, product });
  };

  // Resolves false on a refusal so that the editor keeps what was typed.
  const saveProduct: SaveProduct = async (product) => {
    const existing = editor.product !== null;
    if (!allowed(existing ? R.itemsEdit : R.itemsAdd)) return false;
    try {
      if (existing) {
        const opened = editor.product;
        const live = store.products.find((x) => x.id === product.id);
        const both = opened !== null && productChangedOnBothSides(product, opened, live);
        await store.updateProduct(product, opened);
        if (both)
          toastError(
            t("orders.view.changed_elsewhere", "Changed on another terminal"),
            t(
              "products.changed_elsewhere_kept",
              "Another terminal changed this product meanwhile: your changes were saved, its other changes kept.",
            ),
          );
      } else {
        const { id: _provisional, ...created } = product;
        await store.addProduct(created);
      }
      toast({
        title: t("products.success", "Success"),
        description: existing
          ? t("products.product_updated", "Product updated successfully")
          : t("products.product_added", "Product added successfully"),
      });
      setEditor({ open: false, product: null });
      return true;
    } catch (e) {
      const refused = serverProblems(e, t);
      const named = Object.keys(refused).length > 0;
      toastError(
        t("products.error", "Error"),
        named
          ? t("editor_rule.check_fields", "The server refused the item: see the marked fields.")
          : messageOf(e, t("products.failed_save_product", "Failed to save product")),
      );
      return named ? refused : false;
    }
  };

  const openCategory = (category: Category | null) => {
    if (!allowed(category ? R.categoryEdit : R.categoryAdd)) return;
    setCategoryForm(category ? categoryFormOf(category) : START_CATEGORY_FORM);
    setCategoryDialog({ open: true, id: category?.id });
  };

  const saveCategory = async () => {
    if (categoryForm.name === "" || savingCategory) return;
    const id = categoryDialog.id;
    if (!allowed(id ? R.categoryEdit : R.categoryAdd)) return;
    setSavingCategory(true);
    try {
      if (id) await store.updateCategory({ ...categoryInputOf(categoryForm), id });
      else await store.addCategory(categoryInputOf(categoryForm));
      toast({
        title: t("products.success", "Success"),
        description: id
          ? t("products.category_updated", "Category updated successfully")
          : t("products.category_added", "Category added successfully"),
      });
      setCategoryForm(START_CATEGORY_FORM);
      setCategoryDialog({ open: false });
    } catch (e) {
      toastError(t("products.error", "Error"), messageOf(e));
    } finally {
      setSavingCategory(false);
    }
  };

  const runDelete = async (request: DeleteRequest) => {
    if (request.type === "product") {
      if (!allowed(R.itemsDelete)) return;
      const product = request.item;
      await deleteGuard.attempt({
        remove: () => store.removeProduct(product.id),
        deactivate: () => store.updateProduct({ ...product, availability: "inactive" }, product),
        onDeleted: () =>
          toast({
            title: t("products.product_deleted", "Product Deleted"),
            description: t("products.product_removed_msg", "Product has been removed."),
          }),
      });
    } else {
      if (!allowed(R.categoryDelete)) return;
      const category = request.item;
      await deleteGuard.attempt({
        remove: () => store.removeCategory(category.id),
        deactivate: () =>
          store.updateCategory({
            ...categoryInputOf(categoryFormOf(category)),
            status: "inactive",
            id: category.id,
          }),
        onDeleted: () =>
          toast({
            title: t("products.category_deleted", "Category Deleted"),
            description: t("products.category_removed_msg", "Category has been removed."),
          }),
      });
    }
  };

  const pickMenu = (entry: MenuEntry) => {
    if (entry === "example") void downloadMenuExample();
    else if (entry === "export") void exportMenuJson();
    else setImportOpen(true);
  };

  const canAddProduct = check(R.itemsAdd);
  const canAddCategory = check(R.categoryAdd);

  const productsList = () => {
    if (products.length === 0)
      return (
        <EmptyState
          icon={<Package />}
          title={t("products.empty_products_title", "No products yet")}
          description={t(
            "products.empty_products_desc",
            "Add your first product to start building your menu and selling in seconds.",
          )}
          action={
            canAddProduct ? (
              <Button onClick={() => openProduct(null)}>
                {t("products.add_product", "Add Product")}
              </Button>
            ) : undefined
          }
        />
      );
    if (shown.length === 0)
      return <EmptyState title={t("products.no_products_found", "No products found")} />;
    const actions = {
      onEdit: check(R.itemsEdit) ? (p: Product) => openProduct(p) : undefined,
      onDelete: check(R.itemsDelete)
        ? (p: Product) => setDeleteRequest({ type: "product", item: p })
        : undefined,
    };
    return view === "grid" ? (
      <ProductGrid products={shown} categories={categories} t={t} {...actions} />
    ) : (
      <ProductTable products={shown} categories={categories} t={t} {...actions} />
    );
  };

  const categoriesList = () =>
    categories.length === 0 ? (
      <EmptyState
        icon={<Tags />}
        title={t("products.empty_categories_title", "No categories yet")}
        description={t(
          "products.empty_categories_desc",
          "Organize your menu by creating categories like Beverages, Mains or Desserts.",
        )}
        action={
          canAddCategory ? (
            <Button onClick={() => openCategory(null)}>
              {t("products.add_category", "Add Category")}
            </Button>
          ) : undefined
        }
      />
    ) : (
      <CategoryCards
        categories={categories}
        t={t}
        onEdit={check(R.categoryEdit) ? openCategory : undefined}
        onDelete={
          check(R.categoryDelete)
            ? (c) => setDeleteRequest({ type: "category", item: c })
            : undefined
        }
      />
    );

  return (
    <div className="min-h-screen bg-muted/40 pb-24" data-testid="products-page">
      <PageHeader
        title={t("products.products_title", "Products")}
        subtitle={t("products.manage_products_msg", "Manage your products and categories")}
        onBack={() => navigate(-1)}
        actions={
          <>
            {reorder && unsaved ? (
              <Badge variant="warning">{t("products.unsaved_changes", "Unsaved Changes")}</Badge>
            ) : null}
            <Switch
              data-testid="reorder-switch"
              checked={reorder}
              onCheckedChange={toggleReorder}
              label={
                reorder
                  ? t("products.exit_reorder", "Exit Reorder Mode")
                  : t("products.reorder", "Reorder")
              }
            />
            {reorder ? null : <ProductsMenu entries={menuEntries(check)} onPick={pickMenu} t={t} />}
            {!reorder && current === "products" && check(R.itemsClear) ? (
              <Button
                variant="destructive"
                data-testid="clear-all"
                onClick={() => setClearOpen(true)}
              >
                {t("products.clear_all", "Delete All Products")}
              </Button>
            ) : null}
          </>
        }
      />
      <div className="flex flex-col gap-4 px-gutter">
        <div className="flex flex-wrap items-center gap-3">
          <Tabs value={current} onValueChange={(v) => changeTab(v as Tab)}>
            <TabsList>
              {canProducts ? (
                <TabsTrigger value="products">{t("products.products_tab", "Products")}</TabsTrigger>
              ) : null}
              {canCategories ? (
                <TabsTrigger value="categories">
                  {t("products.categories_tab", "Categories")}
                </TabsTrigger>
              ) : null}
            </TabsList>
          </Tabs>
          {!reorder && current === "categories" && canAddCategory ? (
            <Button
              data-testid="add-category"
              className="ms-auto hidden sm:inline-flex"
              onClick={() => openCategory(null)}
            >
              <Plus aria-hidden="true" />
              {t("products.add_category", "Add Category")}
            </Button>
          ) : null}
        </div>
        {reorder ? (
          <ReorderBoard
            ids={board}
            columns={current === "products" ? "grid" : "list"}
            onOrder={(ids) => {
              setBoard(ids);
              setUnsaved(true);
            }}
            renderCard={(id) => (
              <BoardCard id={id} tab={current} products={products} categories={categories} t={t} />
            )}
            unsaved={unsaved}
            saving={savingOrder}
            onUndo={() => {
              setBoard(storeOrder(current));
              setUnsaved(false);
            }}
            onSave={() => void saveOrder()}
            t={t}
          />
        ) : current === "products" ? (
          <>
            <ProductsToolbar
              filters={filters}
              onFilters={setFilters}
              view={view}
              onView={setView}
              categories={categories}
              onAdd={canAddProduct ? () => openProduct(null) : undefined}
              t={t}
            />
            <p className="text-sm font-medium" data-testid="products-count">
              {t("products.all_products", "All Products")}{" "}
              <span className="text-muted-foreground">
                {shown.length} {t("products.items", "Items")}
              </span>
            </p>
            {productsList()}
          </>
        ) : (
          <>
            <p className="text-sm font-medium">
              {t("products.all_categories", "All Categories")}{" "}
              <span className="text-muted-foreground">{categories.length}</span>
            </p>
            {categoriesList()}
          </>
        )}
      </div>
      {!reorder && (current === "products" ? canAddProduct : canAddCategory) ? (
        <Button
          size="icon"
          className="fixed bottom-24 end-6 size-14 rounded-full shadow-lg sm:hidden"
          aria-label={
            current === "products"
              ? t("products.add_product", "Add Product")
              : t("products.add_category", "Add Category")
          }
          onClick={() => (current === "products" ? openProduct(null) : openCategory(null))}
        >
          <Plus aria-hidden="true" />
        </Button>
      ) : null}
      <ProductEditor
        open={editor.open}
        product={editor.product}
        categories={categories}
        onClose={() => setEditor({ open: false, product: null })}
        onSave={saveProduct}
      />
      <CategoryEditorDialog
        open={categoryDialog.open}
        editing={categoryDialog.id !== undefined}
        form={categoryForm}
        onForm={setCategoryForm}
        onClose={() => setCategoryDialog({ open: false })}
        onSave={() => void saveCategory()}
        saving={savingCategory}
        t={t}
      />
      <ConfirmDialog
        data-testid="confirm-delete"
        open={deleteRequest !== null}
        onOpenChange={(open) => !open && setDeleteRequest(null)}
        title={t("products.confirm_deletion", "Confirm Deletion")}
        description={t(
          "products.delete_confirmation_msg",
          "Are you sure you want to delete this {{type}}? This action cannot be undone.",
          { type: deleteRequest?.type ?? "" },
        )}
        confirmLabel={t("products.delete", "Delete")}
        cancelLabel={t("products.cancel", "Cancel")}
        destructive
        onConfirm={() => {
          if (deleteRequest) void runDelete(deleteRequest);
        }}
      />
      <ClearAllDialog open={clearOpen} onClose={() => setClearOpen(false)} t={t} />
      <MenuImportDialog open={importOpen} onOpenChange={setImportOpen} />
      {deleteGuard.dialog}
      <BottomNav />
    </div>
  );
}
