import { format } from "date-fns";
import {
  ChevronLeft,
  ChevronRight,
  Gift,
  History,
  MoreVertical,
  Pencil,
  Plus,
  Trash2,
} from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { useLoyaltyStore } from "../pos/loyalty/useLoyaltyStore";
import { useDeleteGuard } from "../shell/deleteGuard/useDeleteGuard";
import { useCurrency } from "../format";
import { BottomNav } from "../shell/header/BottomNav";
import { useIsMobile } from "../shell/header/useIsMobile";
import { useTranslation } from "../i18n/translation";
import {
  Badge,
  Button,
  Card,
  DateRangePicker,
  DeleteConfirmDialog,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  Input,
  PageHeader,
  TableCell,
  TableRow,
  cn,
  LabelledTable,
} from "../ui";
import { ClientFormModal } from "./ClientFormModal";
import type { ClientFormValues } from "./clientForm";
import { customersApi } from "./customersApi";
import { CUSTOMERS_PER_PAGE, filterCustomers, initials, pageWindow } from "./customerList";
import { useCustomerStore, type Customer } from "./useCustomerStore";

const HISTORY = "/customers/view/financial-history";

/** The stored balance at once, then the computed one; bold red while the customer owes. */
function Balance({ customer }: { customer: Customer }) {
  const { fmt } = useCurrency();
  const [balance, setBalance] = useState(customer.currentBalance);
  useEffect(() => {
    let live = true;
    customersApi.calculateBalance(customer.id).then(
      (b) => live && setBalance(b),
      (error) => console.error("Failed to fetch balance for customer:", error),
    );
    return () => {
      live = false;
    };
  }, [customer.id]);
  return (
    <span
      dir="ltr"
      data-testid="customer-balance"
      className={cn(balance > 0 && "font-bold text-destructive")}
    >
      {fmt(balance)}
    </span>
  );
}

function Avatar({ customer }: { customer: Customer }) {
  return customer.avatar ? (
    <img src={customer.avatar} alt="" className="size-9 rounded-full object-cover" />
  ) : (
    <span className="flex size-9 items-center justify-center rounded-full bg-muted text-sm font-semibold">
      {initials(customer.name)}
    </span>
  );
}

/** The /customers screen. */
export default function CustomersPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const mobile = useIsMobile();
  const guard = useDeleteGuard();
  const customers = useCustomerStore((s) => s.customers);
  const loyalty = useLoyaltyStore((s) => s.settings?.enabled === true);
  const [search, setSearch] = useState("");
  const [range, setRange] = useState<{ from?: Date; to?: Date } | undefined>();
  const [page, setPage] = useState(1);
  const [editing, setEditing] = useState<Customer | null>(null);
  const [formOpen, setFormOpen] = useState(false);
  const [deleteId, setDeleteId] = useState<string | null>(null);

  const matches = useMemo(
    () => filterCustomers(customers, search, range),
    [customers, search, range],
  );
  const paging = pageWindow(page, matches.length);
  const shown = matches.slice((page - 1) * CUSTOMERS_PER_PAGE, page * CUSTOMERS_PER_PAGE);
  const status = (c: Customer) => (
    <Badge variant={c.status === "active" ? "success" : "secondary"}>
      {c.status === "active" ? t("common.active", "Active") : t("common.inactive", "Inactive")}
    </Badge>
  );
  const open = (customer: Customer | null) => {
    setEditing(customer);
    setFormOpen(true);
  };
  const save = async (values: ClientFormValues & { id: string }) => {
    const store = useCustomerStore.getState();
    try {
      if (editing) await store.updateCustomer(values);
      else await store.addCustomer(values);
      setFormOpen(false);
    } catch (error) {
      console.error("Failed to save customer:", error);
    }
  };
  // No deactivate offer: a customer still referenced by orders is kept.
  const removeCustomer = async (id: string) => {
    const deleted = await guard.attempt({
      remove: () => useCustomerStore.getState().deleteCustomer(id),
    });
    if (deleted) setFormOpen(false);
  };
  const remove = async () => {
    const id = deleteId;
    setDeleteId(null);
    if (id) await removeCustomer(id);
  };
  const rangeText = range?.from
    ? [range.from, range.to]
        .filter(Boolean)
        .map((d) => format(d!, "MMM d"))
        .join(" - ")
    : t("customers.filters.birthdate_range", "Birthdate Range");

  return (
    <div className="flex min-h-screen flex-col pb-20" data-testid="customers-page">
      <PageHeader
        onBack={() => navigate("/")}
        title={t("customers.title", "Customers")}
        subtitle={t("customers.subtitle", "Manage your client database")}
        actions={
          <Button onClick={() => open(null)} data-testid="customer-new">
            <Plus className="size-4" aria-hidden="true" />{" "}
            {t("customers.new_customer", "New Customer")}
          </Button>
        }
      />
      <div className="flex flex-col gap-3 px-gutter">
        <div className="flex flex-wrap items-center gap-2">
          <Input
            className="min-w-48 flex-1"
            value={search}
            placeholder={t("customers.search_placeholder", "Search customers...")}
            onChange={(e) => {
              setSearch(e.target.value);
              setPage(1);
            }}
          />
          <DateRangePicker
            value={range}
            placeholder={rangeText}
            onChange={(next) => {
              setRange(next);
              setPage(1);
            }}
          />
          {search || range?.from ? (
            <Button
              variant="ghost"
              onClick={() => {
                setSearch("");
                setRange(undefined);
                setPage(1);
              }}
            >
              {t("customers.filters.clear", "Clear filters")}
            </Button>
          ) : null}
        </div>
        <Card className="overflow-x-auto">
          {shown.length === 0 ? (
            <p className="p-6 text-center text-muted-foreground">
              {t("customers.table.no_customers", "No customers found")}
            </p>
          ) : mobile ? (
            <ul className="divide-y">
              {shown.map((c) => (
                <li key={c.id} className="flex items-center gap-3 p-3" data-testid="customer-row">
                  <Avatar customer={c} />
                  <button
                    type="button"
                    className="min-w-0 flex-1 text-start"
                    onClick={() => open(c)}
                  >
                    <div className="truncate font-medium">{c.name}</div>
                    <div className="text-xs text-muted-foreground" dir="ltr">
                      {c.phone}
                    </div>
                  </button>
                  {status(c)}
                  <Balance customer={c} />
                  {loyalty && c.loyaltyPoints > 0 ? (
                    <span className="flex items-center gap-1 text-xs">
                      <Gift className="size-3" aria-hidden="true" />
                      {c.loyaltyPoints}
                    </span>
                  ) : null}
                  <DropdownMenu>
                    <DropdownMenuTrigger asChild>
                      <Button variant="ghost" size="icon" aria-label={t("common.more", "More")}>
                        <MoreVertical className="size-4" aria-hidden="true" />
                      </Button>
                    </DropdownMenuTrigger>
                    <DropdownMenuContent>
                      <DropdownMenuItem onSelect={() => navigate(`${HISTORY}?id=${c.id}`)}>
                        Financial History
                      </DropdownMenuItem>
                      <DropdownMenuItem onSelect={() => setDeleteId(c.id)}>
                        Delete Customer
                      </DropdownMenuItem>
                    </DropdownMenuContent>
                  </DropdownMenu>
                </li>
              ))}
            </ul>
          ) : (
            <LabelledTable
              labels={(
                ["avatar", "name", "phone", "status", "solde", "birth_date", "actions"] as const
              ).map((k) => t(`customers.table.${k}`, k))}
            >
              {shown.map((c) => (
                <TableRow key={c.id} data-testid="customer-row">
                  <TableCell>
                    <Avatar customer={c} />
                  </TableCell>
                  <TableCell className="font-medium">{c.name}</TableCell>
                  <TableCell dir="ltr">{c.phone}</TableCell>
                  <TableCell>{status(c)}</TableCell>
                  <TableCell>
                    <Balance customer={c} />
                  </TableCell>
                  <TableCell>
                    {c.birthDate ? format(new Date(c.birthDate), "MMMM d, yyyy") : "—"}
                  </TableCell>
                  <TableCell className="whitespace-nowrap">
                    <Button
                      variant="ghost"
                      size="icon"
                      title="Financial History"
                      aria-label="Financial History"
                      onClick={() => navigate(`${HISTORY}?id=${c.id}`)}
                    >
                      <History className="size-4" aria-hidden="true" />
                    </Button>
                    <Button
                      variant="ghost"
                      size="icon"
                      title="Delete"
                      aria-label="Delete"
                      onClick={() => setDeleteId(c.id)}
                    >
                      <Trash2 className="size-4" aria-hidden="true" />
                    </Button>
                    <Button
                      variant="ghost"
                      size="icon"
                      title="Edit"
                      aria-label="Edit"
                      onClick={() => open(c)}
                    >
                      <Pencil className="size-4" aria-hidden="true" />
                    </Button>
                  </TableCell>
                </TableRow>
              ))}
            </LabelledTable>
          )}
        </Card>
        <div className="flex flex-wrap items-center justify-between gap-2 text-sm">
          <span data-testid="customers-paging">
            {t(
              "customers.pagination.showing",
              "Showing {{start}} to {{end}} of {{total}} entries",
              {
                start: paging.start,
                end: paging.end,
                total: matches.length,
              },
            )}{" "}
            · {matches.length} {t("customers.title", "Customers")}
          </span>
          <div className="flex items-center gap-2">
            <Button
              variant="outline"
              size="icon"
              aria-label="Previous"
              disabled={page <= 1}
              onClick={() => setPage(page - 1)}
            >
              <ChevronLeft className="size-4 rtl:rotate-180" aria-hidden="true" />
            </Button>
            <span>
              {page} / {paging.pages}
            </span>
            <Button
              variant="outline"
              size="icon"
              aria-label="Next"
              disabled={page >= paging.pages}
              onClick={() => setPage(page + 1)}
            >
              <ChevronRight className="size-4 rtl:rotate-180" aria-hidden="true" />
            </Button>
          </div>
        </div>
      </div>
      <ClientFormModal
        open={formOpen}
        onOpenChange={setFormOpen}
        initialData={editing}
        onSave={save}
        onDelete={editing ? (id) => void removeCustomer(id) : undefined}
      />
      <DeleteConfirmDialog
        open={deleteId !== null}
        onOpenChange={(o) => !o && setDeleteId(null)}
        title={t("common.are_you_sure", "Are you sure?")}
        description={t("messages.delete_confirmation", "This customer will be deleted.")}
        onConfirm={remove}
      />
      {guard.dialog}
      <BottomNav />
    </div>
  );
}
