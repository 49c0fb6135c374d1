import { ChevronLeft, ChevronRight, ChevronsLeft, ChevronsRight } from "lucide-react";
import { useFormatters } from "../format/formatters";
import { useTranslation } from "../i18n/translation";
import { Button, Select } from "../ui";
import { PAGE_SIZES, pageNumbers, showingRange } from "./orderDesk";

interface Props {
  total: number;
  page: number;
  pages: number;
  pageSize: number;
  onPage: (page: number) => void;
  onPageSize: (size: number) => void;
}

/** The desk's count, range, page size and page buttons. */
export function DeskFooter({ total, page, pages, pageSize, onPage, onPageSize }: Props) {
  const { t } = useTranslation();
  const { formatNumber } = useFormatters();
  const { start, end } = showingRange(page, pageSize, total);
  const nav = (label: string, target: number, disabled: boolean, icon: React.ReactNode) => (
    <Button
      size="icon"
      variant="outline"
      aria-label={label}
      disabled={disabled}
      onClick={() => onPage(target)}
      className="rtl:rotate-180"
    >
      {icon}
    </Button>
  );
  return (
    <div className="flex flex-wrap items-center gap-3 py-4 text-sm" data-testid="desk-footer">
      <span className="font-medium">
        {formatNumber(total)} {t("orders.title", "Orders").toLowerCase()}
      </span>
      <span className="text-muted-foreground" data-testid="desk-showing">
        {t("orders.filters.showing", "Showing {{start}} to {{end}} of {{total}} entries", {
          start,
          end,
          total,
        })}
      </span>
      <Select
        value={String(pageSize)}
        onValueChange={(v) => onPageSize(Number(v))}
        aria-label={t("orders.per_page", "Per page")}
        options={PAGE_SIZES.map((s) => ({ value: String(s), label: String(s) }))}
        className="w-20"
      />
      <div className="ms-auto flex items-center gap-1">
        {nav("first", 1, page <= 1, <ChevronsLeft />)}
        {nav("previous", page - 1, page <= 1, <ChevronLeft />)}
        <span className="px-2 md:hidden" data-testid="desk-page-of">
          {t("customers.pagination.page", "Page {{current}} of {{total}}", {
            current: formatNumber(page),
            total: formatNumber(Math.max(1, pages)),
          })}
        </span>
        {pageNumbers(page, pages).map((p, i) =>
          p === "…" ? (
            <span key={`gap-${i}`} className="hidden px-1 md:inline">
              …
            </span>
          ) : (
            <Button
              key={p}
              size="sm"
              variant={p === page ? "default" : "outline"}
              className="hidden md:inline-flex"
              onClick={() => onPage(p)}
            >
              {p}
            </Button>
          ),
        )}
        {nav("next", page + 1, page >= pages, <ChevronRight />)}
        {nav("last", pages, page >= pages, <ChevronsRight />)}
      </div>
    </div>
  );
}
