import type { PrintConfig } from "../../printing/printConfig";
import { SwitchRow } from "../settingRows";

/** The header and category switches a ticket layout (receipt or kitchen) shares. */
export function TicketLayoutSwitches({
  config,
  set,
}: {
  config: PrintConfig;
  set: (field: string, value: unknown) => void;
}) {
  return (
    <>
      <SwitchRow
        textKey="settings.hide_ticket_header"
        title="Hide Ticket Header"
        description="Don't print the header (logo, name, address). Tickets start at the order details."
        checked={config.hideHeader === true}
        onCheckedChange={(on) => set("hideHeader", on)}
      />
      <SwitchRow
        textKey="settings.sort_items_by_category"
        title="Sort Items by Category"
        description="Group printed items by category with a separator between sections. Item order is preserved within each category."
        checked={config.sortItemsByCategory === true}
        onCheckedChange={(on) => set("sortItemsByCategory", on)}
      />
      {/* The title switch shows only while sorting is on; its value stays when it is off. */}
      {config.sortItemsByCategory ? (
        <SwitchRow
          textKey="settings.show_category_title"
          title="Show Category Title"
          description="Print the category name as a header before each section."
          checked={config.showCategoryTitle === true}
          onCheckedChange={(on) => set("showCategoryTitle", on)}
        />
      ) : null}
    </>
  );
}
