import { Eye, Pencil, Plus, Trash2, Users } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { usePermission } from "../shell/access/usePermission";
import { BottomNav } from "../shell/header/BottomNav";
import { useTranslation } from "../i18n/translation";
import {
  Badge,
  Button,
  Card,
  CardContent,
  DeleteConfirmDialog,
  EmptyState,
  PageHeader,
  SearchInput,
} from "../ui";
import { useWaiterStore } from "./useWaiterStore";
import { WaiterAvatar } from "./WaiterAvatar";
import { WaiterFormDialog } from "./WaiterFormDialog";
import { waiterMatches } from "./waiterOrders";
import type { Waiter } from "./waitersApi";

/** The /waiters screen: the serving staff, added, edited and removed. */
export default function WaitersPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { check, isMounted } = usePermission();
  const waiters = useWaiterStore((s) => s.waitersWithStats);
  const busy = useWaiterStore((s) => s.isLoading);
  const [search, setSearch] = useState("");
  const [editing, setEditing] = useState<Waiter | "new" | null>(null);
  const [deleting, setDeleting] = useState<Waiter | null>(null);

  useEffect(() => {
    void useWaiterStore.getState().fetchWaitersWithStats();
  }, []);
  const shown = useMemo(() => waiters.filter((w) => waiterMatches(w, search)), [waiters, search]);

  if (isMounted && !check("waiters.view"))
    return (
      <div className="flex min-h-screen items-center justify-center p-gutter">
        <EmptyState
          title={t("waiters.access_denied", "Access Denied")}
          description={t("waiters.no_permission", "You don't have permission to view this page.")}
        />
      </div>
    );

  const store = useWaiterStore.getState();
  return (
    <div className="flex min-h-screen flex-col bg-muted/40 pb-20">
      <PageHeader
        title={t("waiters.title", "Waiter Management")}
        subtitle={t("waiters.subtitle", "Manage staff performance and assignments")}
        onBack={() => navigate("/")}
        actions={
          check("waiters.create") && (
            <Button onClick={() => setEditing("new")}>
              <Plus aria-hidden="true" />
              {t("waiters.add_button", "Add Waiter")}
            </Button>
          )
        }
      />
      <div className="flex flex-col gap-4 px-gutter">
        <SearchInput
          value={search}
          onChange={(e) => setSearch(e.target.value)}
          placeholder={t("waiters.search_placeholder", "Search waiters by name...")}
          className="max-w-md"
        />
        {shown.length === 0 ? (
          <EmptyState icon={<Users />} title={t("common.no_results", "No results")} />
        ) : (
          <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4">
            {shown.map((w) => (
              <Card key={w.id} data-testid="waiter-card">
                <CardContent className="flex items-center gap-3 pt-5">
                  <WaiterAvatar name={w.name} avatar={w.avatar} active={w.isActive} />
                  <div className="min-w-0 flex-1">
                    <div className="flex items-center gap-2">
                      <span className="truncate font-semibold">{w.name}</span>
                      {!w.isActive && (
                        <Badge variant="secondary">{t("waiters.inactive", "Inactive")}</Badge>
                      )}
                    </div>
                    <div className="text-sm text-muted-foreground">{w.phone || "N/A"}</div>
                  </div>
                  <div className="flex">
                    <Button
                      variant="ghost"
                      size="icon"
                      title={t("waiters.view_details", "View Waiter Details")}
                      aria-label={t("waiters.view_details", "View Waiter Details")}
                      onClick={() => navigate(`/waiters/view?id=${encodeURIComponent(w.id)}`)}
                    >
                      <Eye aria-hidden="true" />
                    </Button>
                    {check("waiters.edit") && (
                      <Button
                        variant="ghost"
                        size="icon"
                        aria-label={t("waiters.edit_modal_title", "Edit Waiter")}
                        onClick={() => setEditing(w)}
                      >
                        <Pencil aria-hidden="true" />
                      </Button>
                    )}
                    {check("waiters.delete") && (
                      <Button
                        variant="ghost"
                        size="icon"
                        aria-label={t("common.delete", "Delete")}
                        onClick={() => setDeleting(w)}
                      >
                        <Trash2 aria-hidden="true" />
                      </Button>
                    )}
                  </div>
                </CardContent>
              </Card>
            ))}
          </div>
        )}
      </div>
      <WaiterFormDialog
        open={editing !== null}
        onOpenChange={(open) => !open && setEditing(null)}
        waiter={editing === "new" || editing === null ? undefined : editing}
        busy={busy}
        onSave={(input) =>
          editing && editing !== "new"
            ? store.updateWaiter(editing.id, input)
            : store.addWaiter(input)
        }
      />
      <DeleteConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={t("waiters.delete_modal_title", "Delete Waiter?")}
        description={t(
          "waiters.delete_modal_desc",
          "Are you sure you want to delete {{name}}? If they have existing orders, they will be deactivated instead.",
          { name: deleting?.name ?? "" },
        )}
        onConfirm={async () => {
          if (!deleting) return;
          try {
            await store.deleteWaiter(deleting.id);
          } catch (error) {
            console.error("[Waiters] delete failed:", error);
          }
        }}
      />
      <BottomNav />
    </div>
  );
}
