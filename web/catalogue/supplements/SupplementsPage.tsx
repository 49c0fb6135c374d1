import { ImageIcon, Lock, Pencil, Plus, Trash2 } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { usePermission } from "../../shell/access/usePermission";
import { isTokenValid, useUserStore } from "../../shell/access/userStore";
import { BottomNav } from "../../shell/header/BottomNav";
import { useTranslation } from "../../i18n/translation";
import { toast, toastError } from "../../shell/providers/toast";
import {
  Badge,
  Button,
  Card,
  ConfirmDialog,
  DataTable,
  EmptyState,
  PageHeader,
  parseNumberText,
  SearchInput,
  Spinner,
  type Column,
} from "../../ui";
import { supplementsApi, type SupplementRecord } from "../supplementsApi";
import { InlinePrice } from "./InlinePrice";
import { SupplementFormDialog } from "./SupplementFormDialog";
import {
  filterSupplements,
  formOfSupplement,
  NEW_SUPPLEMENT,
  SUPPLEMENT_RIGHTS as R,
  supplementBadge,
  supplementWriteOf,
  type SupplementForm,
} from "./supplementsPage";
import { useCatalogueStore } from "../useCatalogueStore";

function Thumbnail({ src }: { src: string | null }) {
  return src ? (
    <img
      src={src}
      alt=""
      className="size-10 rounded-md object-cover"
      onError={(e) => (e.currentTarget.style.display = "none")}
    />
  ) : (
    <span className="flex size-10 items-center justify-center rounded-md bg-muted">
      <ImageIcon className="size-5 text-muted-foreground" aria-hidden="true" />
    </span>
  );
}

/** The /supplements screen: the paid extras offered with products. */
export default function SupplementsPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { check, isMounted } = usePermission();
  const [list, setList] = useState<SupplementRecord[]>([]);
  const [loading, setLoading] = useState(false);
  const [search, setSearch] = useState("");
  const [dialog, setDialog] = useState<{
    open: boolean;
    editing: SupplementRecord | null;
    initial: SupplementForm;
  }>({
    open: false,
    editing: null,
    initial: NEW_SUPPLEMENT,
  });
  const [priceEdit, setPriceEdit] = useState<{ id: string; text: string } | null>(null);
  const [deleting, setDeleting] = useState<string | null>(null);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      setList(await supplementsApi.getAll());
    } catch {
      toastError(t("supplements.error", "Error"), "Failed to fetch supplements");
    } finally {
      setLoading(false);
    }
  }, [t]);

  useEffect(() => {
    if (isTokenValid() && useUserStore.getState().currentUser) void load();
    else navigate("/");
    // Loaded once, when the page is first shown.
  }, []);

  if (!isMounted) return null;
  if (!check(R.view))
    return (
      <div
        data-testid="supplements-denied"
        className="flex min-h-screen items-center justify-center"
      >
        <EmptyState
          className="text-destructive"
          icon={<Lock />}
          title={t("supplements.access_denied", "Access Denied")}
          description={t(
            "supplements.no_permission",
            "You do not have permission to manage supplements.",
          )}
          action={
            <Button onClick={() => navigate(-1)}>{t("supplements.go_back", "Go Back")}</Button>
          }
        />
      </div>
    );

  const success = (description: string) => {
    toast({ title: t("supplements.success", "Success"), description });
    void useCatalogueStore.getState().syncSupplements();
  };
  const failure = (description: string) => toastError(t("supplements.error", "Error"), description);
  const denied = () =>
    failure(t("supplements.no_permission", "You do not have permission to manage supplements."));

  const openNew = () =>
    check(R.create) ? setDialog({ open: true, editing: null, initial: NEW_SUPPLEMENT }) : denied();
  const openEdit = (s: SupplementRecord) =>
    check(R.edit) ? setDialog({ open: true, editing: s, initial: formOfSupplement(s) }) : denied();

  const save = async (form: SupplementForm): Promise<boolean> => {
    const editing = dialog.editing;
    if (!check(editing ? R.edit : R.create)) {
      denied();
      return false;
    }
    try {
      if (editing) await supplementsApi.update(editing.id, supplementWriteOf(form));
      else await supplementsApi.create(supplementWriteOf(form));
    } catch {
      failure(t("supplements.error_save", "Failed to save supplement."));
      return false;
    }
    setDialog((d) => ({ ...d, open: false }));
    success(
      editing
        ? t("supplements.success_updated", "Supplement updated successfully.")
        : t("supplements.success_added", "Supplement added successfully."),
    );
    await load();
    return true;
  };

  const savePrice = async () => {
    if (!priceEdit) return;
    const price = parseNumberText(priceEdit.text);
    if (price === null || !Number.isFinite(price)) return;
    if (!check(R.edit)) return denied();
    try {
      await supplementsApi.update(priceEdit.id, { price });
    } catch {
      failure(t("supplements.error_save", "Failed to save supplement."));
      return;
    }
    setList((all) => all.map((s) => (s.id === priceEdit.id ? { ...s, price } : s)));
    setPriceEdit(null);
    success(t("supplements.success_updated", "Supplement updated successfully."));
  };

  const remove = async () => {
    if (!deleting) return;
    if (!check(R.delete)) {
      denied();
      return;
    }
    try {
      await supplementsApi.delete(deleting);
    } catch (error) {
      failure("Failed to delete supplement");
      throw error;
    }
    success(t("supplements.success_deleted", "Supplement removed successfully."));
    await load();
  };

  const shown = filterSupplements(list, search);
  const badge = (s: SupplementRecord) => {
    const b = supplementBadge(s);
    return (
      <Badge variant={b.good ? "success" : "destructive"} data-testid="supplement-status">
        {b.word === "active"
          ? t("supplements.active", "Active")
          : t("supplements.out_of_stock", "Out of Stock")}
      </Badge>
    );
  };
  const price = (s: SupplementRecord, table: boolean) => (
    <InlinePrice
      price={s.price}
      editing={priceEdit?.id === s.id}
      text={priceEdit?.id === s.id ? priceEdit.text : ""}
      onText={(text) => setPriceEdit({ id: s.id, text })}
      onStart={check(R.edit) ? () => setPriceEdit({ id: s.id, text: String(s.price) }) : undefined}
      onSave={() => void savePrice()}
      onCancel={() => setPriceEdit(null)}
      showCancel={table}
      t={t}
    />
  );
  const actions = (s: SupplementRecord) => (
    <span className="flex justify-end gap-1">
      {check(R.edit) ? (
        <Button
          variant="ghost"
          size="icon"
          aria-label={`${t("supplements.edit_supplement", "Edit Supplement")} ${s.name}`}
          onClick={() => openEdit(s)}
        >
          <Pencil aria-hidden="true" />
        </Button>
      ) : null}
      {check(R.delete) ? (
        <Button
          variant="ghost"
          size="icon"
          className="text-destructive"
          aria-label={`${t("supplements.delete_supplement", "Delete Supplement")} ${s.name}`}
          onClick={() => setDeleting(s.id)}
        >
          <Trash2 aria-hidden="true" />
        </Button>
      ) : null}
    </span>
  );
  const columns: Column<SupplementRecord>[] = [
    {
      id: "name",
      header: "Supplement Name",
      cell: (s) => (
        <span className="flex items-center gap-3" data-testid="supplement-row" data-name={s.name}>
          <Thumbnail src={s.image} />
          <span className="font-medium">{s.name}</span>
        </span>
      ),
    },
    { id: "price", header: "Price", cell: (s) => price(s, true) },
    { id: "status", header: "Status", cell: badge },
    { id: "actions", header: "Actions", cell: actions, align: "end" },
  ];

  return (
    <div className="min-h-screen bg-muted/40 pb-24" data-testid="supplements-page">
      <PageHeader
        title={t("supplements.management_title", "Supplements Management")}
        subtitle={t("supplements.desc", "Manage global add-ons, extras, and item supplements.")}
        onBack={() => navigate(-1)}
      />
      <div className="flex flex-col gap-4 px-gutter">
        <div className="flex flex-wrap items-center gap-3">
          <SearchInput
            className="max-w-sm"
            placeholder={t("supplements.search_placeholder", "Search supplements...")}
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
          {check(R.create) ? (
            <Button data-testid="add-supplement" className="ms-auto" onClick={openNew}>
              <Plus aria-hidden="true" />
              {t("supplements.add_supplement", "Add Supplement")}
            </Button>
          ) : null}
        </div>
        {loading && list.length === 0 ? (
          <Spinner />
        ) : shown.length === 0 ? (
          <EmptyState title={t("supplements.no_results", "No supplements found.")} />
        ) : (
          <>
            <Card className="hidden md:block">
              <DataTable columns={columns} rows={shown} rowKey={(s) => s.id} />
            </Card>
            <div className="flex flex-col gap-2 md:hidden">
              {shown.map((s) => (
                <Card
                  key={s.id}
                  className="flex items-center gap-3 p-3"
                  data-testid="supplement-card"
                  data-name={s.name}
                >
                  <Thumbnail src={s.image} />
                  <span className="flex min-w-0 flex-1 flex-col gap-1">
                    <span className="truncate font-medium">{s.name}</span>
                    <span className="flex items-center gap-2">
                      {price(s, false)}
                      {badge(s)}
                    </span>
                  </span>
                  {actions(s)}
                </Card>
              ))}
            </div>
          </>
        )}
      </div>
      <SupplementFormDialog
        open={dialog.open}
        editing={dialog.editing !== null}
        initial={dialog.initial}
        onClose={() => setDialog((d) => ({ ...d, open: false }))}
        onSave={save}
        t={t}
      />
      <ConfirmDialog
        data-testid="confirm-delete-supplement"
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={t("supplements.confirm_deletion", "Confirm Deletion")}
        description={t(
          "supplements.delete_msg",
          "Are you sure you want to delete this supplement? This action cannot be undone.",
        )}
        confirmLabel={t("supplements.delete_supplement", "Delete Supplement")}
        cancelLabel={t("supplements.cancel", "Cancel")}
        destructive
        onConfirm={remove}
      />
      <BottomNav />
    </div>
  );
}
