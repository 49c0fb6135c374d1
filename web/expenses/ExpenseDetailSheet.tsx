import { format } from "date-fns";
import { useEffect, useState } from "react";
import { useIsMobile } from "../shell/header/useIsMobile";
import { isRightToLeft, useTranslation } from "../i18n/translation";
import {
  Badge,
  Button,
  DialogTitle,
  Sheet,
  SheetContent,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
} from "../ui";
import { CategoryBadge, CategoryChip } from "./ExpenseList";
import { expensesApi, type Expense } from "./expensesApi";
import { entryLine, historyEntries, type AuditContext, type HistoryEntry } from "./expenseHistory";

const when = (value: unknown, pattern = "PP p") => {
  const date =
    value instanceof Date
      ? value
      : typeof value === "string" && value
        ? new Date(value.replace(" ", "T"))
        : null;
  return date && !Number.isNaN(date.getTime()) ? format(date, pattern) : "—";
};

export interface DetailActions {
  onEdit: () => void;
  onDuplicate: () => void;
  onPrint: () => void;
  onDelete: () => void;
}

export function ExpenseDetailSheet({
  expense,
  onClose,
  categoryName,
  registerName,
  audit,
  actions,
}: {
  expense: Expense | null;
  onClose: () => void;
  categoryName: string;
  registerName: string;
  audit: AuditContext;
  actions: DetailActions;
}) {
  const { t } = useTranslation();
  const mobile = useIsMobile();
  if (!expense) return null;
  const method = expense.paymentMethod
    ? t(`common.${expense.paymentMethod}`, expense.paymentMethod)
    : "—";
  const rows: [string, string][] = [
    [t("expenses.drawer.amount", "Amount"), audit.fmt(expense.amount)],
    [
      t("expenses.drawer.category", "Category"),
      categoryName || t("expenses.list.uncategorized", "Uncategorized"),
    ],
    ...(expense.createdBy
      ? ([[t("expenses.drawer.employee", "Employee"), expense.createdBy]] as [string, string][])
      : []),
    ...(registerName
      ? ([[t("expenses.drawer.register", "Cash Register"), registerName]] as [string, string][])
      : []),
    [t("expenses.drawer.method", "Method"), method],
    ...(expense.reference
      ? ([[t("expenses.drawer.recipient", "Paid to"), expense.reference]] as [string, string][])
      : []),
    [t("expenses.drawer.date", "Date"), when(expense.date)],
    [t("expenses.drawer.created", "Created"), when(expense.createdAt)],
    ...(expense.updatedAt
      ? ([[t("expenses.drawer.updated", "Updated"), when(expense.updatedAt)]] as [string, string][])
      : []),
    ...(expense.note
      ? ([[t("expenses.drawer.notes", "Notes"), expense.note]] as [string, string][])
      : []),
  ];
  return (
    <Sheet open onOpenChange={(open) => !open && onClose()}>
      <SheetContent
        side={mobile ? "bottom" : "end"}
        aria-describedby={undefined}
        data-testid="expense-detail"
        className="w-full sm:max-w-md"
      >
        <div className="flex items-center gap-3">
          <CategoryChip name={categoryName} />
          <div className="min-w-0 flex-1">
            <DialogTitle className="truncate text-lg font-semibold">
              {expense.description || t("expenses.list.untitled", "Untitled expense")}
            </DialogTitle>
            <div className="flex gap-2">
              <CategoryBadge name={categoryName} />
              {expense.isEdited ? (
                <Badge variant="warning">{t("expenses.edited.badge", "Edited")}</Badge>
              ) : null}
            </div>
          </div>
          <span className="text-lg font-semibold text-destructive" dir="ltr">
            -{audit.fmt(expense.amount)}
          </span>
        </div>
        <Tabs defaultValue="details">
          <TabsList>
            <TabsTrigger value="details">{t("expenses.audit.details_tab", "Details")}</TabsTrigger>
            <TabsTrigger value="history">{t("expenses.audit.history_tab", "History")}</TabsTrigger>
          </TabsList>
          <TabsContent value="details" className="flex flex-col gap-2 pt-3">
            <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
              {rows.map(([label, value]) => (
                <div key={label} className="contents">
                  <dt className="text-muted-foreground">{label}</dt>
                  <dd>{value}</dd>
                </div>
              ))}
            </dl>
            {expense.receipt ? (
              <div className="flex flex-col gap-1 text-sm">
                <span className="text-muted-foreground">
                  {t("expenses.drawer.receipt", "Receipt")}
                </span>
                {expense.receiptIsPdf ? (
                  <a
                    href={expense.receiptUrl}
                    target="_blank"
                    rel="noreferrer"
                    className="text-primary underline"
                  >
                    {t("expenses.drawer.view_pdf", "View PDF receipt")}
                  </a>
                ) : (
                  <a href={expense.receiptUrl} target="_blank" rel="noreferrer">
                    <img
                      src={expense.receiptThumbUrl || expense.receiptUrl}
                      alt={t("expenses.drawer.receipt", "Receipt")}
                      className="size-24 rounded object-cover"
                    />
                  </a>
                )}
              </div>
            ) : null}
          </TabsContent>
          <TabsContent value="history" className="pt-3">
            <History expense={expense} audit={audit} />
          </TabsContent>
        </Tabs>
        <div className="grid grid-cols-2 gap-2">
          <Button variant="outline" onClick={actions.onEdit}>
            {t("expenses.actions.edit", "Edit")}
          </Button>
          <Button variant="outline" onClick={actions.onDuplicate}>
            {t("expenses.actions.duplicate", "Duplicate")}
          </Button>
          <Button variant="outline" onClick={actions.onPrint}>
            {t("expenses.actions.print", "Print")}
          </Button>
          <Button variant="destructive" onClick={actions.onDelete}>
            {t("expenses.actions.delete", "Delete")}
          </Button>
        </div>
      </SheetContent>
    </Sheet>
  );
}

function History({ expense, audit }: { expense: Expense; audit: AuditContext }) {
  const { t, language } = useTranslation();
  const [entries, setEntries] = useState<HistoryEntry[] | null>(null);
  const [open, setOpen] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    expensesApi
      .getAuditLog(expense.id)
      .catch(() => [])
      .then((records) => live && setEntries(historyEntries(records, expense, audit)));
    return () => {
      live = false;
    };
  }, [expense, audit]);
  if (!entries) return null;
  const arrow = isRightToLeft(language) ? "←" : "→";
  return (
    <ol className="flex flex-col gap-3" data-testid="expense-history">
      {entries.map((entry) => (
        <li key={entry.id} className="rounded-lg border p-3 text-sm">
          <div className="flex flex-wrap items-center gap-2">
            <Badge variant="secondary">{entry.actionLabel}</Badge>
            <span className="text-muted-foreground">
              {when(entry.at)} · {entry.actor || t("common.unknown", "Unknown")}
            </span>
          </div>
          <p className="mt-1">{entryLine(entry, audit)}</p>
          {entry.changes.length ? (
            <>
              <Button
                variant="link"
                size="sm"
                className="px-0"
                onClick={() => setOpen(open === entry.id ? null : entry.id)}
              >
                {open === entry.id
                  ? t("expenses.audit.hide", "Hide")
                  : t("expenses.audit.show_changes", "Show {{count}} changes", {
                      count: entry.changes.length,
                    })}
              </Button>
              {open === entry.id ? (
                <ul className="flex flex-col gap-1">
                  {entry.changes.map((c) => (
                    <li key={c.field}>
                      <span className="font-medium">{c.label}</span>: {c.from} {arrow} {c.to}
                    </li>
                  ))}
                </ul>
              ) : null}
            </>
          ) : null}
        </li>
      ))}
    </ol>
  );
}
