import { Bluetooth, ChevronDown, Network, Printer, Usb } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { printKitchenTicket } from "../../kds/kitchenRouting";
import type { PrinterRecord } from "../../printing/printersApi";
import { useTranslation } from "../../i18n/translation";
import { Badge, Button, Card, CardContent, cn, Field, Input, Select, Switch } from "../../ui";
import { SettingRow } from "../settingRows";
import { printerDetail, printerTextFields, type PrinterTexts } from "./kitchenPrinterEdits";
import { testKitchenOrder } from "./testPrints";

const ICONS = { bluetooth: Bluetooth, usb: Usb, network: Network } as const;
const NO_CONNECTION = "__system__";

function textsOf(p: PrinterRecord): PrinterTexts {
  return {
    name: p.name ?? "",
    ipAddress: p.ipAddress ?? "",
    port: String(p.port ?? 9100),
    copies: String(p.copies ?? 1),
  };
}

/** The editor of one kitchen printer record; each change is written at once. */
export function KitchenPrinterCard({
  printer,
  systemPrinters,
  onUpdate,
  onRemove,
}: {
  printer: PrinterRecord;
  systemPrinters: readonly string[];
  onUpdate: (id: string, fields: Partial<PrinterRecord>) => Promise<void>;
  onRemove: (id: string) => Promise<void>;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [texts, setTexts] = useState(() => textsOf(printer));
  // A stored change refreshes only its own field: the answer to one field's save must not put
  // back the text of another field typed meanwhile.
  const stored = useRef(textsOf(printer));
  useEffect(
    () => {
      const next = textsOf(printer);
      const changed = (Object.keys(next) as (keyof PrinterTexts)[]).filter(
        (key) => next[key] !== stored.current[key],
      );
      stored.current = next;
      if (changed.length > 0)
        setTexts((x) => ({ ...x, ...Object.fromEntries(changed.map((key) => [key, next[key]])) }));
    },
    [printer.name, printer.ipAddress, printer.port, printer.copies], // eslint-disable-line react-hooks/exhaustive-deps
  );
  const saveTexts = () => void onUpdate(printer.id, printerTextFields(printer, texts));
  const edit = (key: keyof PrinterTexts) => ({
    value: texts[key],
    onChange: (e: React.ChangeEvent<HTMLInputElement>) =>
      setTexts((x) => ({ ...x, [key]: e.target.value })),
    onBlur: saveTexts,
  });
  const Icon = ICONS[printer.connection as keyof typeof ICONS] ?? Printer;
  const enabled = printer.isEnabled === true;

  return (
    <Card data-testid="kitchen-printer-card" data-printer-id={printer.id}>
      <button
        type="button"
        className="flex w-full items-center gap-3 p-4 text-start"
        aria-expanded={open}
        data-testid="kitchen-printer-toggle"
        onClick={() => setOpen((o) => !o)}
      >
        <Icon
          className={cn("size-5", enabled ? "text-success" : "text-muted-foreground")}
          aria-hidden="true"
        />
        <span className="min-w-0 flex-1">
          <span className="block truncate font-medium">{printer.name}</span>
          <span className="block truncate text-xs text-muted-foreground">
            {printerDetail(printer, t("settings.not_selected", "Not Selected"))} · ID:{" "}
            {printer.id.slice(0, 8)}
          </span>
        </span>
        <Badge variant={enabled ? "success" : "secondary"}>
          {enabled ? t("settings.active", "Active") : t("settings.disabled", "Disabled")}
        </Badge>
        <ChevronDown className={cn("size-4 transition-transform", open && "rotate-180")} />
      </button>
      {open ? (
        <CardContent className="flex flex-col gap-3">
          <div className="grid gap-3 md:grid-cols-2">
            <Field label={t("settings.printer_name", "Printer Name")}>
              {systemPrinters.length > 0 ? (
                <Select
                  value={systemPrinters.includes(printer.name) ? printer.name : undefined}
                  placeholder={t("settings.select_printer_ph", "Select a printer...")}
                  options={systemPrinters.map((n) => ({ value: n, label: n }))}
                  onValueChange={(name) => void onUpdate(printer.id, { name })}
                />
              ) : (
                <Input data-testid="kitchen-printer-name" {...edit("name")} />
              )}
            </Field>
            <Field label={t("settings.copies_label", "Copies")}>
              <Input type="number" min={1} max={10} {...edit("copies")} />
            </Field>
            <Field label={t("settings.connection", "Connection")}>
              <Select
                value={printer.connection || NO_CONNECTION}
                onValueChange={(v) =>
                  void onUpdate(printer.id, { connection: v === NO_CONNECTION ? "" : v })
                }
                options={[
                  { value: NO_CONNECTION, label: t("settings.system_default", "System Default") },
                  { value: "network", label: t("settings.network", "Network") },
                  { value: "usb", label: t("settings.usb", "USB") },
                  { value: "bluetooth", label: t("settings.bluetooth", "Bluetooth") },
                ]}
              />
            </Field>
            <div className="grid grid-cols-[1fr_7rem] gap-2">
              <Field label={t("settings.ip_address", "IP Address")}>
                <Input
                  data-testid="kitchen-printer-ip"
                  placeholder="192.168.1.100"
                  {...edit("ipAddress")}
                />
              </Field>
              <Field label={t("settings.port_label", "Port")}>
                <Input data-testid="kitchen-printer-port" {...edit("port")} />
              </Field>
            </div>
            <Field label={t("settings.paper_width_label", "Paper Width")}>
              <Select
                value={printer.paperWidth || "80mm"}
                onValueChange={(paperWidth) => void onUpdate(printer.id, { paperWidth })}
                options={[
                  { value: "58mm", label: "58mm (Small)" },
                  { value: "80mm", label: "80mm (Standard)" },
                ]}
              />
            </Field>
            <Field label={t("settings.printer_protocol_label", "Protocol")}>
              <Select
                value={printer.protocol || "escpos"}
                onValueChange={(protocol) => void onUpdate(printer.id, { protocol })}
                options={[
                  {
                    value: "escpos",
                    label: t("settings.printer_protocol_escpos", "ESC/POS (native) — default"),
                  },
                  { value: "zpl", label: "ZPL (driver/PDF)" },
                  { value: "star", label: "Star (driver/PDF)" },
                ]}
              />
            </Field>
          </div>
          <SettingRow
            title={t("settings.active_status_label", "Active Status")}
            control={
              <Switch
                aria-label={t("settings.active_status_label", "Active Status")}
                checked={enabled}
                onCheckedChange={(isEnabled) => void onUpdate(printer.id, { isEnabled })}
              />
            }
          />
          <SettingRow
            title={t("settings.auto_print_on_order_label", "Auto-Print on Order")}
            control={
              <Switch
                aria-label={t("settings.auto_print_on_order_label", "Auto-Print on Order")}
                checked={printer.autoPrintOnOrder !== false}
                onCheckedChange={(autoPrintOnOrder) =>
                  void onUpdate(printer.id, { autoPrintOnOrder })
                }
              />
            }
          />
          <div className="flex flex-wrap justify-end gap-2">
            <Button
              variant="outline"
              data-testid="kitchen-printer-test"
              onClick={() => void printKitchenTicket(testKitchenOrder(), printer, "TEST PRINT")}
            >
              {t("settings.test_printer", "Test Printer")}
            </Button>
            <Button variant="destructive" onClick={() => void onRemove(printer.id)}>
              {t("settings.unregister_printer", "Unregister Printer")}
            </Button>
          </div>
        </CardContent>
      ) : null}
    </Card>
  );
}
