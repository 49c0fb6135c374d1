// The supplier list on a narrow screen: one card per supplier in place of the table's columns.
import { MoreVertical, Pencil } from "lucide-react";
import { Link, useNavigate } from "react-router";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import {
  Badge,
  Button,
  Card,
  CardContent,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  Skeleton,
} from "../ui";
import type { Supplier } from "./inventoryRecords";

export const accountPath = (s: Supplier) =>
  `/inventory/suppliers/view?id=${encodeURIComponent(s.id)}`;

export function SupplierCards({
  suppliers,
  balances,
  terms,
  manage,
  onEdit,
  onDelete,
}: {
  suppliers: Supplier[];
  balances: Map<string, number>;
  terms: (value: string) => string;
  manage: boolean;
  onEdit: (s: Supplier) => void;
  onDelete: (s: Supplier) => void;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const navigate = useNavigate();
  return (
    <div className="flex flex-col gap-2">
      {suppliers.map((s) => (
        <Card key={s.id} data-testid="supplier-card">
          <CardContent className="flex items-start gap-2 p-3">
            <Link className="min-w-0 flex-1" to={accountPath(s)}>
              <p className="truncate font-medium">{s.name}</p>
              {s.contactPerson ? (
                <p className="truncate text-xs text-muted-foreground">{s.contactPerson}</p>
              ) : null}
              <p className="text-xs text-muted-foreground">{s.phone || "—"}</p>
              <div className="mt-1 flex flex-wrap items-center gap-2 text-sm">
                <Badge variant={s.isActive ? "success" : "secondary"}>
                  {s.isActive
                    ? t("inventory.ing.active", "Active")
                    : t("inventory.sup.inactive", "Inactive")}
                </Badge>
                <span data-testid="supplier-balance">
                  {balances.has(s.id) ? (
                    fmt(balances.get(s.id)!)
                  ) : (
                    <Skeleton className="inline-block h-4 w-16" />
                  )}
                </span>
                <span className="text-muted-foreground">{terms(s.paymentTerms)}</span>
              </div>
            </Link>
            {manage ? (
              <>
                <Button
                  size="icon"
                  variant="ghost"
                  aria-label={t("inventory.sup.edit", "Edit Supplier")}
                  onClick={() => onEdit(s)}
                >
                  <Pencil aria-hidden="true" />
                </Button>
                <DropdownMenu>
                  <DropdownMenuTrigger asChild>
                    <Button
                      size="icon"
                      variant="ghost"
                      aria-label={t("inventory.sup.col_actions", "Actions")}
                    >
                      <MoreVertical aria-hidden="true" />
                    </Button>
                  </DropdownMenuTrigger>
                  <DropdownMenuContent align="end">
                    <DropdownMenuItem onSelect={() => navigate(accountPath(s))}>
                      {t("inventory.sup.view_details", "View Details")}
                    </DropdownMenuItem>
                    <DropdownMenuItem destructive onSelect={() => onDelete(s)}>
                      {t("inventory.common.delete", "Delete")}
                    </DropdownMenuItem>
                  </DropdownMenuContent>
                </DropdownMenu>
              </>
            ) : null}
          </CardContent>
        </Card>
      ))}
    </div>
  );
}
