import { ArrowLeft } from "lucide-react";
import { memo } from "react";
import { useNavigate } from "react-router";
import { HeaderSignOut } from "../../shell/header/SignOutButton";
import { useTranslation } from "../../i18n/translation";
import { Button, SearchInput } from "../../ui";
import { DriverPicker } from "../delivery/DriverPicker";
import { OrderTypeSelector } from "./OrderTypeSelector";
import { PagerSelector } from "./PagerSelector";
import { TableSelector } from "../tables/TableSelector";
import { usePosStore } from "../state/usePosStore";
import { ViewModeToggle } from "./ViewModeToggle";
import { WaiterPicker } from "../tables/WaiterPicker";

export interface PosTopBarProps {
  search: string;
  onSearchChange(text: string): void;
}

/** Back to the dashboard, how the order is served, the product search, the view and sign-out. */
export const PosTopBar = memo(function PosTopBar({ search, onSearchChange }: PosTopBarProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const delivery = usePosStore((s) => s.orderType === "delivery");
  return (
    <header className="flex items-center gap-2 border-b border-border bg-card px-3 py-2">
      <Button
        size="icon"
        variant="outline"
        className="rounded-full"
        aria-label={t("common.back", "Back")}
        onClick={() => navigate("/dashboard")}
      >
        <ArrowLeft className="size-4 rtl:rotate-180" aria-hidden="true" />
      </Button>
      <OrderTypeSelector />
      {delivery ? (
        <DriverPicker />
      ) : (
        <>
          <WaiterPicker />
          <TableSelector />
          <PagerSelector />
        </>
      )}
      <SearchInput
        data-testid="till-search"
        className="min-w-0 max-w-xs flex-1"
        placeholder={t("search_products", "Search products...")}
        value={search}
        onChange={(e) => onSearchChange(e.target.value)}
      />
      <div className="ms-auto flex items-center gap-2">
        <ViewModeToggle />
        <HeaderSignOut />
      </div>
    </header>
  );
});
