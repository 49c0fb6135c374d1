import { ChevronDown, Download, FileJson, Upload } from "lucide-react";
import type { Translate } from "../../i18n/translation";
import {
  Button,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "../../ui";
import type { MenuEntry } from "./productsPage";

/** The "Menu" drop-down of the menu file tools; hidden when no entry is allowed. */
export function ProductsMenu({
  entries,
  onPick,
  t,
}: {
  entries: readonly MenuEntry[];
  onPick: (entry: MenuEntry) => void;
  t: Translate;
}) {
  if (entries.length === 0) return null;
  const labels: Record<MenuEntry, { text: string; icon: typeof FileJson }> = {
    example: { text: t("products.menu_example_json", "Menu Example.json"), icon: FileJson },
    import: { text: t("products.import_menu", "Import JSON"), icon: Upload },
    export: { text: t("products.export_menu", "Export JSON"), icon: Download },
  };
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button variant="outline" data-testid="products-menu">
          {t("products.menu", "Menu")}
          <ChevronDown aria-hidden="true" />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent>
        {entries.map((entry) => {
          const { text, icon: Icon } = labels[entry];
          return (
            <DropdownMenuItem
              key={entry}
              data-testid={`menu-${entry}`}
              onSelect={() => onPick(entry)}
            >
              <Icon aria-hidden="true" />
              {text}
            </DropdownMenuItem>
          );
        })}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
