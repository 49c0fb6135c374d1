// The pages' data layer against the real data server: the settings store loads the seeded
// record, a change made by a second client reaches a store subscribed through the sync
// orchestrator's registration seam, and catalogue writes keep their shape.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { reached, startServer, type TestServer } from "./server";
import { pb } from "../../../web/shell/pb";
import { useUserStore } from "../../../web/shell/access/userStore";
import { SyncSession } from "../../../web/shell/sync/syncOrchestrator";
import {
  clearSyncRegistry,
  registerSettingsLoad,
  registerSubscription,
} from "../../../web/shell/sync/syncRegistry";
import { loadSettings } from "../../../web/app/settingsSync";
import { useSyncStatusStore } from "../../../web/shell/sync/syncStatus";
import { kitchenStationsApi, type KitchenStation } from "../../../web/printing/kitchenStationsApi";
import { productsApi } from "../../../web/catalogue/productsApi";
import { categoriesApi } from "../../../web/catalogue/categoriesApi";
import { setSettingsDeviceStore, useSettingsStore } from "../../../web/settings/useSettingsStore";

// A store of the kind later areas register: it keeps a list current from realtime events.
const board = { stations: [] as KitchenStation[] };

let server: TestServer;
let session: SyncSession;

beforeAll(async () => {
  server = await startServer();
  const admin = await server.admin();
  await admin.collection("users").create({
    email: "till@quenzo.test",
    password: "password-123",
    passwordConfirm: "password-123",
    name: "Till",
  });
  pb.baseURL = server.url;
  await pb.collection("users").authWithPassword("till@quenzo.test", "password-123");
  const memory = new Map<string, unknown>();
  setSettingsDeviceStore({
    getItem: async <T>(key: string) => (memory.get(key) as T) ?? null,
    setItem: async (key, value) => void memory.set(key, value),
    removeItem: async (key) => void memory.delete(key),
  });
  clearSyncRegistry();
  // The settings' load in the first tier, as the app's registrations hand it in.
  registerSettingsLoad(loadSettings);
  registerSubscription(
    "stations",
    () =>
      kitchenStationsApi.subscribe((action, station) => {
        const others = board.stations.filter((x) => x.id !== station.id);
        board.stations = action === "delete" ? others : [...others, station];
      }),
    "[test] stations subscription failed:",
  );
  useUserStore.setState({
    currentUser: {
      id: pb.authStore.record!.id,
      name: "Till",
      username: "till",
      email: "till@quenzo.test",
      role: "cashier",
      permissions: [],
      isActive: true,
    },
    syncUsers: async () => {},
  });
  session = new SyncSession(() => {});
  await session.start();
});

afterAll(async () => {
  session?.stop();
  pb.realtime.unsubscribe();
  expect(await server.stop()).toBe(0);
});

describe("sync against the data server", () => {
  it("loads the seeded settings record in tier 1", () => {
    expect(useSyncStatusStore.getState().entries.settings).toMatchObject({
      status: "success",
    });
    expect(useSettingsStore.getState()).toMatchObject({
      settingsLoaded: true,
      error: null,
      posViewMode: "grid",
    });
    expect(useSettingsStore.getState().restaurantInfo.name).toBe("Tarvellin");
  });

  it("brings another terminal's change into the subscribed store", async () => {
    const other = await server.admin();
    const created = await other
      .collection("kitchen_stations")
      .create({ name: "Grill", code: "GRL" });
    expect(await reached(() => board.stations.some((s) => s.id === created.id))).toBe(true);
    await other.collection("kitchen_stations").update(created.id, { name: "Char Grill" });
    expect(await reached(() => board.stations.some((s) => s.name === "Char Grill"))).toBe(true);
  });

  it("stops the updates once the session is stopped", async () => {
    session.stop();
    const other = await server.admin();
    const created = await other.collection("kitchen_stations").create({ name: "Bar", code: "BAR" });
    await new Promise((r) => setTimeout(r, 300));
    expect(board.stations.some((s) => s.id === created.id)).toBe(false);
  });

  it("stores catalogue writes as the pages send them and reads them back", async () => {
    const admin = await server.admin();
    pb.authStore.save(admin.authStore.token, admin.authStore.record);
    const category = await categoriesApi.create({
      name: "Drinks",
      printerId: "",
      sortOrder: 2,
    });
    expect(category).toMatchObject({ isActive: true, sortOrder: 2 });
    expect(category.printerId).toBeUndefined();
    const png =
      "data:image/png;base64," +
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg==";
    const created = await productsApi.create({
      name: "Tea",
      price: 2.5,
      category: category.id,
      variants: [{ id: "v-1", name: "Large", price: 3 }],
      isWeight: false,
      image: png,
    });
    expect(created).toMatchObject({
      price: 2.5,
      isActive: true,
      variants: [{ id: "v-1", name: "Large", price: 3 }],
      supplementIds: [],
    });
    expect(created.image).toMatch(/\/api\/files\/.+\/image.*\.jpg$/);
    const moved = await productsApi.update(created.id, { sortOrder: 5 });
    expect(moved).toMatchObject({
      sortOrder: 5,
      price: 2.5,
      image: created.image,
    });
    const cleared = await productsApi.update(created.id, { image: "" });
    expect(cleared.image).toBeNull();
    expect((await productsApi.getAll({ category: category.id })).map((p) => p.name)).toEqual([
      "Tea",
    ]);
  });
});
