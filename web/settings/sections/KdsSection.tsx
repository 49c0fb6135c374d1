import { Plus, X } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "../../i18n/translation";
import { toast } from "../../shell/providers/toast";
import {
  Badge,
  Button,
  Card,
  CardContent,
  cn,
  EmptyState,
  Field,
  Input,
  Select,
  Switch,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
} from "../../ui";
import { SettingRow, SwitchRow } from "../settingRows";
import { useSettingsStore } from "../useSettingsStore";
import { SectionFrame } from "./SectionFrame";
import {
  kdsQueueColumns,
  NEW_STATION,
  sortStations,
  stationCode,
  stationWrite,
  type StationDraft,
} from "./stationEdits";
import { usePrintersStore } from "../../printing/usePrintersStore";

const NO_PRINTER = "__none__";

function StationEditor({ draft, onClose }: { draft: StationDraft; onClose: () => void }) {
  const { t } = useTranslation();
  const kitchenPrinters = usePrintersStore((s) => s.kitchenPrinters);
  const createStation = usePrintersStore((s) => s.createStation);
  const updateStation = usePrintersStore((s) => s.updateStation);
  const [station, setStation] = useState(draft);
  const [saving, setSaving] = useState(false);
  const change = (patch: Partial<StationDraft>) => setStation((s) => ({ ...s, ...patch }));

  const save = async () => {
    const fields = stationWrite(station);
    if (!fields) {
      toast({
        title: t("common.error", "Error"),
        description: t("settings.kds.name_code_required", "Name and Code are required."),
        variant: "destructive",
      });
      return;
    }
    setSaving(true);
    const ok = station.id ? await updateStation(station.id, fields) : await createStation(fields);
    setSaving(false);
    // A refused save keeps the editor and its entries, so the user can mend and retry.
    if (ok !== false) onClose();
  };

  return (
    <Card data-testid="station-editor">
      <div className="flex items-center justify-between p-4">
        <h3 className="font-semibold">
          {station.id
            ? t("settings.kds.edit_station", "Edit Station")
            : t("settings.kds.new_station", "New Station")}
        </h3>
        <Button
          variant="ghost"
          size="icon"
          aria-label={t("common.close", "Close")}
          onClick={onClose}
        >
          <X aria-hidden="true" />
        </Button>
      </div>
      <CardContent className="flex flex-col gap-4">
        <div className="grid gap-3 md:grid-cols-3">
          <Field label={t("settings.kds.station_name", "Station Name")} required>
            <Input
              placeholder="Grill"
              data-testid="station-name"
              value={station.name}
              onChange={(e) => change({ name: e.target.value })}
            />
          </Field>
          <Field label={t("settings.kds.station_code", "Station Code")} required>
            <Input
              placeholder="GRILL"
              data-testid="station-code"
              value={station.code}
              onChange={(e) => change({ code: stationCode(e.target.value) })}
            />
          </Field>
          <Field label={t("settings.kds.display_order", "Display Order")}>
            <Input
              type="number"
              value={String(station.displayOrder)}
              onChange={(e) => change({ displayOrder: Number(e.target.value) || 0 })}
            />
          </Field>
        </div>
        <Field
          label={t("settings.kds.linked_printer", "Linked Printer")}
          hint={t(
            "settings.kds.printer_hint",
            "Items assigned to this station print here. One printer can serve multiple stations.",
          )}
        >
          <Select
            value={station.printerId || NO_PRINTER}
            onValueChange={(v) => change({ printerId: v === NO_PRINTER ? "" : v })}
            options={[
              { value: NO_PRINTER, label: t("settings.kds.printer_none", "None") },
              ...kitchenPrinters.map((p) => ({ value: p.id, label: p.name })),
            ]}
          />
        </Field>
        <SettingRow
          title={t("settings.kds.active", "Active")}
          description={t("settings.kds.active_hint", "Disabled stations don't receive new orders.")}
          control={
            <Switch
              aria-label={t("settings.kds.active", "Active")}
              checked={station.active !== false}
              onCheckedChange={(active) => change({ active })}
            />
          }
        />
        <SettingRow
          title={t("settings.kds.default_station", "Default Station")}
          description={t(
            "settings.kds.default_hint",
            "Items with no station assignment route here. Only one allowed.",
          )}
          control={
            <Switch
              aria-label={t("settings.kds.default_station", "Default Station")}
              data-testid="station-default"
              checked={station.isDefault}
              onCheckedChange={(isDefault) => change({ isDefault })}
            />
          }
        />
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button loading={saving} onClick={() => void save()} data-testid="station-save">
            {t("common.save", "Save")}
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}

function StationsList({ onEdit }: { onEdit: (draft: StationDraft) => void }) {
  const { t } = useTranslation();
  const printing = usePrintersStore();
  const remove = async (id: string) => {
    const result = await printing.deleteStation(id);
    if (result.ok) return;
    toast({
      title: t("settings.kds.cannot_delete", "Cannot delete"),
      description:
        result.reason === "station_in_use"
          ? t(
              "settings.kds.station_in_use",
              "This station is assigned to a category or product. Remove those assignments first.",
            )
          : t("settings.kds.delete_failed", "Failed to delete station."),
      variant: "destructive",
    });
  };
  const stations = sortStations(printing.kitchenStations);
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-center justify-between">
        <h3 className="font-semibold">{t("settings.kds.stations", "Stations")}</h3>
        <Button onClick={() => onEdit({ ...NEW_STATION })} data-testid="new-station">
          <Plus aria-hidden="true" />
          {t("settings.kds.new_station", "New Station")}
        </Button>
      </div>
      {stations.length === 0 ? (
        <EmptyState
          title={t("settings.kds.no_stations", "No stations yet. Create your first station.")}
        />
      ) : (
        stations.map((station) => {
          const printer = printing.kitchenPrinters.find((p) => p.id === station.printerId);
          return (
            <Card
              key={station.id}
              data-testid="station-row"
              className={cn(station.active === false && "opacity-60")}
            >
              <CardContent className="flex flex-wrap items-center gap-3 pt-4">
                <div className="min-w-0 flex-1">
                  <div className="flex flex-wrap items-center gap-2">
                    <span className="font-medium">{station.name}</span>
                    <Badge variant="outline" className="font-mono">
                      {station.code}
                    </Badge>
                    {station.isDefault ? (
                      <Badge variant="brand">{t("settings.kds.default_badge", "Default")}</Badge>
                    ) : null}
                    {station.active === false ? (
                      <Badge variant="secondary">
                        {t("settings.kds.disabled_badge", "Disabled")}
                      </Badge>
                    ) : null}
                  </div>
                  <div className="text-xs text-muted-foreground">
                    {printer?.name ?? t("settings.kds.no_printer", "No printer linked")}
                  </div>
                </div>
                <Switch
                  aria-label={t("settings.kds.active", "Active")}
                  checked={station.active !== false}
                  onCheckedChange={(active) => void printing.updateStation(station.id, { active })}
                />
                <Button
                  size="sm"
                  variant="outline"
                  onClick={() => onEdit({ ...station, printerId: station.printerId ?? "" })}
                >
                  {t("settings.kds.edit", "Edit")}
                </Button>
                <Button
                  size="sm"
                  variant="outline"
                  onClick={() => void printing.duplicateStation(station.id)}
                >
                  {t("settings.kds.duplicate", "Duplicate")}
                </Button>
                <Button size="sm" variant="destructive" onClick={() => void remove(station.id)}>
                  {t("settings.kds.delete", "Delete")}
                </Button>
              </CardContent>
            </Card>
          );
        })
      )}
    </div>
  );
}

function KdsOptions() {
  const { t } = useTranslation();
  const s = useSettingsStore();
  const [columns, setColumns] = useState(String(s.queueDisplayColumns));
  return (
    <Card>
      <CardContent className="divide-y pt-2">
        <SwitchRow
          textKey="settings.kds.queue_system"
          title="Enable Queue System"
          description="Customer-facing queue board and pickup workflow."
          checked={s.enableQueueSystem}
          onCheckedChange={s.setEnableQueueSystem}
        />
        <SwitchRow
          textKey="settings.kds.pickup_sound"
          title="Pickup Sound"
          description="Play a chime + announcement when an order is ready."
          checked={s.enablePickupSound}
          onCheckedChange={s.setEnablePickupSound}
        />
        <SwitchRow
          textKey="settings.kds.recall"
          title="Recall Support"
          description="Allow recalling ready tickets back to preparing."
          checked={s.enableRecallSupport}
          onCheckedChange={s.setEnableRecallSupport}
        />
        <SettingRow
          title={t("settings.kds.queue_columns", "Queue Display Columns")}
          description={t(
            "settings.kds.queue_columns_desc",
            "Number of columns on the customer queue board.",
          )}
          control={
            <Input
              type="number"
              min={1}
              max={6}
              className="w-24"
              data-testid="kds-queue-columns"
              value={columns}
              onChange={(e) => {
                setColumns(e.target.value);
                void s.setQueueDisplayColumns(kdsQueueColumns(e.target.value));
              }}
              onBlur={() => setColumns(String(useSettingsStore.getState().queueDisplayColumns))}
            />
          }
        />
      </CardContent>
    </Card>
  );
}

export default function KdsSection() {
  const { t } = useTranslation();
  const [editing, setEditing] = useState<StationDraft | null>(null);
  return (
    <SectionFrame
      title={t("settings.kds.title", "Kitchen Display System")}
      description={t("settings.kds.desc", "Configure stations and how items route to the kitchen.")}
    >
      <Tabs defaultValue="stations">
        <TabsList>
          <TabsTrigger value="stations">{t("settings.kds.stations", "Stations")}</TabsTrigger>
          <TabsTrigger value="options">
            {t("settings.kds.kds_settings", "KDS Settings")}
          </TabsTrigger>
        </TabsList>
        <TabsContent value="stations" className="pt-4">
          {editing ? (
            <StationEditor draft={editing} onClose={() => setEditing(null)} />
          ) : (
            <StationsList onEdit={setEditing} />
          )}
        </TabsContent>
        <TabsContent value="options" className="pt-4">
          <KdsOptions />
        </TabsContent>
      </Tabs>
    </SectionFrame>
  );
}
