import type { KitchenStation, KitchenStationWrite } from "../../printing/kitchenStationsApi";

export type StationDraft = Omit<KitchenStation, "id"> & { id?: string; printerId: string };

export const NEW_STATION: StationDraft = {
  name: "",
  code: "",
  active: true,
  isDefault: false,
  displayOrder: 0,
  printerId: "",
};

/** A station code as kept: upper case, no white space at either end. */
export const stationCode = (text: string) => text.toUpperCase().trim();

/** Stations by display order (missing as 0), then by name. */
export function sortStations(stations: readonly KitchenStation[]): KitchenStation[] {
  return [...stations].sort(
    (a, b) => (a.displayOrder || 0) - (b.displayOrder || 0) || a.name.localeCompare(b.name),
  );
}

/** The fields an editor's save writes, or null while name or code is blank. */
export function stationWrite(draft: StationDraft): KitchenStationWrite | null {
  if (!draft.name.trim() || !draft.code.trim()) return null;
  return {
    name: draft.name,
    code: stationCode(draft.code),
    active: draft.active !== false,
    isDefault: draft.isDefault,
    displayOrder: draft.displayOrder,
    printerId: draft.printerId,
  };
}

/** Queue columns on the kitchen display tab: 1 to 6, a non-number as 1. */
export function kdsQueueColumns(text: string): number {
  const n = Number.parseInt(text, 10);
  return Number.isFinite(n) ? Math.min(6, Math.max(1, n)) : 1;
}
