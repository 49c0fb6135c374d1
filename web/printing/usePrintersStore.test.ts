import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dataServer, freshSettings, RECORD } from "../settings/testing/settingsServer";
import { useSettingsStore } from "../settings/useSettingsStore";
import { usePrintersStore } from "./usePrintersStore";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";

beforeEach(() => {
  freshSettings();
});

afterEach(() => {
  vi.restoreAllMocks();
});

const settings = () => useSettingsStore.getState();
const store = () => usePrintersStore.getState();

describe("the printers in the settings' round of reads", () => {
  it("keeps the kitchen printers apart", async () => {
    const server = dataServer();
    server.lists.settings_printers = [
      { id: "k1", name: "Hot", type: "kitchen" },
      { id: "r1", name: "Front", type: "receipt" },
    ];
    await settings().syncData();
    expect(store().kitchenPrinters.map((p) => p.id)).toEqual(["k1"]);
  });

  it("migrates the legacy kitchen printer once", async () => {
    const server = dataServer({
      ...RECORD,
      kitchenPrinterName: "Old Kitchen",
      kitchenPrinterPort: 0,
    });
    await settings().syncData();
    const created = server.sent.filter((r) => r.method === "POST");
    expect(created).toHaveLength(1);
    expect(created[0].body).toMatchObject({
      name: "Old Kitchen",
      type: "kitchen",
      port: 9100,
      paperWidth: "80mm",
    });
  });
});

describe("kitchen stations", () => {
  it("refuses to delete a station a product routes to, without asking the server", async () => {
    const server = dataServer();
    useCatalogueStore.setState({ products: [{ id: "p1", kitchenStationId: "s1" } as never] });
    usePrintersStore.setState({ kitchenStations: [{ id: "s1" } as never] });
    expect(await store().deleteStation("s1")).toEqual({ ok: false, reason: "station_in_use" });
    expect(server.sent).toHaveLength(0);
  });

  it("clears the other default stations when a new default is created", async () => {
    const server = dataServer();
    usePrintersStore.setState({
      kitchenStations: [
        { id: "s1", isDefault: true } as never,
        { id: "s2", isDefault: false } as never,
      ],
    });
    await store().createStation({ name: "Bar", code: "BAR", isDefault: true });
    const patched = server.sent.filter((r) => r.method === "PATCH");
    expect(patched.map((r) => [r.path.split("/").pop(), r.body])).toEqual([
      ["s1", { is_default: false }],
    ]);
  });

  it("the kitchen's first printer becomes its default station; a later one does not", async () => {
    const server = dataServer();
    await store().addKitchenPrinter({ name: "Hot line", isEnabled: true });
    const printerId = (server.lists.settings_printers[0] as { id: string }).id;
    expect(server.lists.kitchen_stations).toEqual([
      expect.objectContaining({ code: "KITCHEN", is_default: true, printer_id: printerId }),
    ]);
    await store().addKitchenPrinter({ name: "Bar", isEnabled: true });
    expect(server.lists.kitchen_stations).toHaveLength(1);
  });
});
