import { useVirtualizer } from "@tanstack/react-virtual";
import { MoreHorizontal, Paperclip } from "lucide-react";
import { memo, useEffect, useRef } from "react";
import { useTranslation } from "../i18n/translation";
import { Badge, Button, EmptyState, Skeleton, Tooltip, cn } from "../ui";
import { categoryLook, COLOUR_CLASSES } from "./categoryLook";
import type { Expense } from "./expensesApi";

export const ROW_HEIGHT = 76;
const OVERSCAN = 8;
/** The next page is asked for when the last drawn row is this close to the end. */
const LOAD_AHEAD = 6;

interface RowProps {
  expense: Expense;
  categoryName: string;
  registerName: string;
  fmt: (n: unknown) => string;
  formatDate: (value: unknown) => string;
  onOpen: (expense: Expense) => void;
}

export function CategoryChip({ name, className }: { name: string; className?: string }) {
  const look = categoryLook(name);
  const Icon = look.icon;
  return (
    <span
      className={cn(
        "flex size-10 shrink-0 items-center justify-center rounded-lg",
        COLOUR_CLASSES[look.colour],
        className,
      )}
    >
      <Icon className="size-5" aria-hidden="true" />
    </span>
  );
}

export function CategoryBadge({ name }: { name: string }) {
  const { t } = useTranslation();
  const look = categoryLook(name);
  return (
    <span className={cn("rounded px-1.5 py-0.5 text-xs font-medium", COLOUR_CLASSES[look.colour])}>
      {name || t("expenses.list.uncategorized", "Uncategorized")}
    </span>
  );
}

const ExpenseRow = memo(function ExpenseRow({
  expense,
  categoryName,
  registerName,
  fmt,
  formatDate,
  onOpen,
}: RowProps) {
  const { t } = useTranslation();
  const edited = [
    t("expenses.edited.tooltip", "Edited after creation"),
    expense.lastEditedAt ? formatDate(expense.lastEditedAt) : "",
    expense.lastEditedBy,
  ]
    .filter(Boolean)
    .join(" · ");
  return (
    <div
      role="button"
      tabIndex={0}
      data-testid="expense-row"
      onClick={() => onOpen(expense)}
      onKeyDown={(e) => (e.key === "Enter" || e.key === " ") && onOpen(expense)}
      className="flex h-full items-center gap-3 border-b px-3 hover:bg-accent"
    >
      <CategoryChip name={categoryName} />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <span className="truncate font-medium">
            {expense.description || t("expenses.list.untitled", "Untitled expense")}
          </span>
          <CategoryBadge name={categoryName} />
          {expense.receipt ? (
            <Paperclip
              className="size-3.5 text-muted-foreground"
              aria-label={t("expenses.list.has_attachment", "Has attachment")}
            />
          ) : null}
          {expense.isEdited ? (
            <Tooltip content={edited}>
              <Badge variant="warning">{t("expenses.edited.badge", "Edited")}</Badge>
            </Tooltip>
          ) : null}
        </div>
        <div className="truncate text-xs text-muted-foreground">
          {[formatDate(expense.date), registerName, expense.createdBy].filter(Boolean).join(" · ")}
        </div>
        {expense.note ? (
          <div className="truncate text-xs text-muted-foreground">{expense.note}</div>
        ) : null}
      </div>
      <span className="font-semibold text-destructive" dir="ltr">
        -{fmt(expense.amount)}
      </span>
      <Button
        variant="ghost"
        size="icon"
        aria-label={t("common.more", "More")}
        onClick={(e) => {
          e.stopPropagation();
          onOpen(expense);
        }}
      >
        <MoreHorizontal className="size-4" aria-hidden="true" />
      </Button>
    </div>
  );
});

export function ExpenseList({
  expenses,
  loading,
  hasMore,
  onLoadMore,
  ...row
}: Omit<RowProps, "expense" | "categoryName" | "registerName"> & {
  expenses: readonly Expense[];
  loading: boolean;
  hasMore: boolean;
  onLoadMore: () => void;
  categoryOf: (id: string) => string;
  registerOf: (id: string) => string;
}) {
  const { t } = useTranslation();
  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: expenses.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: OVERSCAN,
  });
  const items = virtualizer.getVirtualItems();
  const last = items.length ? items[items.length - 1].index : -1;

  useEffect(() => {
    if (hasMore && !loading && last >= 0 && last >= expenses.length - LOAD_AHEAD) onLoadMore();
  }, [last, expenses.length, hasMore, loading, onLoadMore]);

  if (loading && expenses.length === 0)
    return (
      <div className="flex flex-col gap-2 p-3">
        {Array.from({ length: 8 }, (_, i) => (
          <Skeleton key={i} className="h-16 w-full" />
        ))}
      </div>
    );
  if (expenses.length === 0)
    return (
      <EmptyState
        title={t("expenses.list.empty_title", "No expenses found")}
        description={t(
          "expenses.list.empty_desc",
          "Try adjusting your filters or log a new expense.",
        )}
      />
    );
  return (
    <div ref={scrollRef} className="h-[60vh] overflow-auto" data-testid="expense-list">
      <div style={{ height: virtualizer.getTotalSize(), position: "relative" }}>
        {items.map((item) => {
          const expense = expenses[item.index];
          return (
            <div
              key={expense.id}
              style={{
                position: "absolute",
                top: 0,
                insetInlineStart: 0,
                width: "100%",
                height: ROW_HEIGHT,
                transform: `translateY(${item.start}px)`,
              }}
            >
              <ExpenseRow
                expense={expense}
                categoryName={row.categoryOf(expense.categoryId)}
                registerName={row.registerOf(expense.sourceId)}
                fmt={row.fmt}
                formatDate={row.formatDate}
                onOpen={row.onOpen}
              />
            </div>
          );
        })}
      </div>
    </div>
  );
}
