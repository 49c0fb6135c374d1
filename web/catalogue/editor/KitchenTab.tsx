import { AlertTriangle, Info } from "lucide-react";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { Callout, cn, Field, Select, type SelectItem } from "../../ui";
import type { EditorTabProps } from "./tabProps";

// The kit's select keeps "" for "nothing chosen"; the inherited station gets a value of its own.
const INHERIT = "__inherit__";

export function KitchenTab({ form, change, t }: EditorTabProps) {
  const printers = useSettingsStore((s) => s.kitchenPrinters);
  const stations = useSettingsStore((s) => s.kitchenStations).filter((s) => s.active !== false);
  const printer = form.kitchenPrinterId || "none";
  const printerOptions: SelectItem[] = [
    { value: "none", label: t("no_printer_msg", "No Printer (Don't print)") },
    { value: "default", label: t("use_default_printer", "Use default kitchen printer") },
    ...printers.map((p) => ({
      value: p.id,
      label: p.isEnabled === false ? `${p.name} ${t("disabled_label", "(Disabled)")}` : p.name,
    })),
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
          printer === "none"
            ? t("product_no_fire_msg", "This product will NOT fire any kitchen ticket.")
            : printer === "default"
              ? t("product_route_default_msg", "This product will use the default kitchen printer.")
              : t(
                  "product_route_selected_msg",
                  "This product will route to the selected kitchen printer.",
                )
        }
      >
        <Select
          value={printer}
          options={printerOptions}
          onValueChange={(kitchenPrinterId) => change({ kitchenPrinterId })}
        />
      </Field>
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
