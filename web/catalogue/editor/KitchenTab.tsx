import { AlertTriangle, Info } from "lucide-react";
import {
  kitchenDestination,
  NEVER_TO_KITCHEN,
  productRouteOf,
  resolveItemRouting,
  type KitchenDestination,
} from "../../kds/kitchenRouting";
import type { Translate } from "../../i18n/translation";
import { Callout, cn, Field, Select, type SelectItem } from "../../ui";
import type { EditorTabProps } from "./tabProps";
import { useCatalogueStore } from "../useCatalogueStore";
import { usePrintersStore } from "../../printing/usePrintersStore";

// The kit's select keeps "" for "nothing chosen"; following the category gets a value of its own.
const INHERIT = "__inherit__";

function destinationText(d: KitchenDestination, t: Translate): string {
  if (d.kind === "never")
    return t("kds.route.never_hint", "This item is never sent to the kitchen.");
  const where =
    d.kind === "nowhere"
      ? t("kds.route.nowhere", "nowhere yet: no kitchen printer or kitchen display is set up")
      : d.kind === "printer"
        ? t("kds.route.printer_only", "printer {{printer}}", { printer: d.printer ?? "" })
        : d.printer
          ? t("kds.route.station_printer", "station {{station}}, printer {{printer}}", {
              station: d.station ?? "",
              printer: d.printer ?? "",
            })
          : t(
              "kds.route.station_only",
              "station {{station}}, on the kitchen display only (no printer)",
              { station: d.station ?? "" },
            );
  return t("kds.route.reaches", "Its tickets reach: {{where}}", { where });
}

export function KitchenTab({ form, change, t }: EditorTabProps) {
  const printers = usePrintersStore((s) => s.kitchenPrinters);
  const allStations = usePrintersStore((s) => s.kitchenStations);
  const categories = useCatalogueStore((s) => s.categories);
  const stations = allStations.filter((s) => s.active !== false);
  const route = productRouteOf(form.kitchenPrinterId);
  const printer = route || INHERIT;
  const destination = kitchenDestination(
    resolveItemRouting(
      {
        kitchenPrinterId: route,
        kitchenStationId: form.kitchenStationId,
        categoryId: form.categoryId || form.category,
      },
      categories,
      allStations,
    ),
    printers,
    allStations,
  );
  const printerOptions: SelectItem[] = [
    { value: INHERIT, label: t("kds.route.follow_category", "Follow its category") },
    ...printers.map((p) => ({
      value: p.id,
      label: p.isEnabled === false ? `${p.name} ${t("disabled_label", "(Disabled)")}` : p.name,
    })),
    { value: NEVER_TO_KITCHEN, label: t("kds.route.never", "Never sent to the kitchen") },
  ];
  if (printers.length === 0)
    printerOptions.push({
      value: "__no_printers__",
      label: t("no_printers_config_msg", "No kitchen printers configured yet"),
      disabled: true,
    });
  const stationOptions: SelectItem[] = [
    { value: INHERIT, label: t("inherit_category_station", "Inherit category station") },
    ...stations.map((s) => ({ value: s.id, label: s.name })),
  ];
  if (stations.length === 0)
    stationOptions.push({
      value: "__no_stations__",
      label: t("no_stations_config_msg", "No stations configured"),
      disabled: true,
    });

  return (
    <div className="flex flex-col gap-4">
      <Callout>
        <div className="flex gap-2">
          <Info className="mt-0.5 size-4 shrink-0" aria-hidden="true" />
          <div>
            <p className="font-medium">{t("kitchen_printer_routing", "Kitchen Printer Routing")}</p>
            <p className="text-sm">
              {t(
                "kitchen_printer_routing_msg",
                "Assign this product to a specific kitchen printer. When an order is confirmed, the system uses this assignment to route the ticket to the correct station. Leave as default to use the global kitchen printer set in Settings.",
              )}
            </p>
          </div>
        </div>
      </Callout>
      <Field
        label={t("assigned_kitchen_printer", "Assigned Kitchen Printer")}
        hint={
          printer === NEVER_TO_KITCHEN
            ? t("kds.route.never_hint", "This item is never sent to the kitchen.")
            : printer === INHERIT
              ? t("kds.route.follow_hint", "This item goes where its category sends it.")
              : t("kds.route.printer_hint", "This item's tickets print on the chosen printer.")
        }
      >
        <Select
          value={printer}
          options={printerOptions}
          onValueChange={(id) => change({ kitchenPrinterId: id === INHERIT ? "" : id })}
        />
      </Field>
      <p className="text-sm" data-testid="kitchen-destination">
        {destinationText(destination, t)}
      </p>
      <Field
        label={t("assigned_kitchen_station", "Kitchen Station")}
        hint={t("product_station_helper", "Leave empty to inherit category station.")}
      >
        <Select
          value={form.kitchenStationId || INHERIT}
          options={stationOptions}
          onValueChange={(id) => change({ kitchenStationId: id === INHERIT ? "" : id })}
        />
      </Field>
      <div className="flex flex-col gap-2">
        <p className="text-sm font-medium">
          {t("kitchen_printers_status", "Kitchen Printers Status")}
        </p>
        {printers.length === 0 ? (
          <p className="text-sm text-muted-foreground">
            {t("no_kitchen_printers_added", "No kitchen printers added yet.")}
          </p>
        ) : (
          <ul className="flex flex-col gap-1 text-sm">
            {printers.map((p) => {
              const enabled = p.isEnabled !== false;
              return (
                <li key={p.id} className="flex flex-col">
                  <span className="flex items-center gap-2">
                    <span
                      aria-hidden="true"
                      className={cn(
                        "size-2 rounded-full",
                        enabled ? "bg-success" : "bg-muted-foreground",
                      )}
                    />
                    {enabled ? t("printer_enabled", "Enabled") : t("printer_disabled", "Disabled")}
                    {" · "}
                    {p.name || t("no_name_set", "(no name set)")}
                  </span>
                  {enabled && p.autoPrintOnOrder === false ? (
                    <span className="flex items-center gap-1 ps-4 text-warning">
                      <AlertTriangle className="size-3" aria-hidden="true" />
                      {t("auto_print_off_warning", "Auto-print is off.")}
                    </span>
                  ) : null}
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </div>
  );
}
