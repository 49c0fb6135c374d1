import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

await vi.hoisted(async () => (await import("../shell/testing/pageStorage")).installPageStorage());

// The data server behind the kiosk: each create waits for the test to settle it.
const server = vi.hoisted(() => ({
  creates: [] as {
    clientId: string;
    body: Record<string, unknown>;
    resolve(): void;
    reject(e: Error): void;
  }[],
  records: 0,
}));
vi.mock("../pos/state/kioskOrdersApi", () => ({
  kioskOrdersApi: {
    submit: (clientId: string, body: Record<string, unknown>) =>
      new Promise((resolve, reject) => {
        server.creates.push({
          clientId,
          body,
          resolve: () => {
            server.records += 1;
            const n = String(server.records).padStart(4, "0");
            resolve({ ...body, id: `rec${n}`, kioskOrderNumber: `260305#K${n}` });
          },
          reject,
        });
      }),
  },
}));
vi.mock("../pos/orders/orderService", () => ({
  orderService: {
    create: async () => {
      throw new Error("a kiosk cart never becomes an order");
    },
    update: async () => {
      throw new Error("a kiosk cart never becomes an order");
    },
  },
}));

import { usePosStore } from "../pos/state/usePosStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useLanguageStore } from "../i18n/translation";
import { idleTick, resetKioskSession, submitKioskOrder } from "./kioskFlow";
import { IDLE_TICK_MS } from "./kioskLifecycle";
import { useKioskSessionStore } from "./kioskSession";

const product = {
  id: "p1",
  name: "Soup",
  price: 4,
  categoryId: "c1",
  addons: [],
  isWeight: false,
} as unknown as Parameters<ReturnType<typeof usePosStore.getState>["addToCart"]>[0];
const session = () => useKioskSessionStore.getState();
const cart = () => usePosStore.getState().orderItems;
const flush = () => vi.advanceTimersByTimeAsync(0);

let ticker: ReturnType<typeof setInterval>;
const printed: string[] = [];
const hooks = {
  printTicket: async (record: { id: string }) => void printed.push(record.id),
  onProcessing: vi.fn(),
  onFailed: vi.fn(),
};

function kiosk(changes: Record<string, unknown>) {
  useSettingsStore.setState({ kiosk: { ...useSettingsStore.getState().kiosk, ...changes } });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-03-05T12:00:00Z"));
  server.creates.length = 0;
  server.records = 0;
  printed.length = 0;
  hooks.onFailed.mockClear();
  kiosk({ idleTimeout: 60, resetToAttractOnIdle: true });
  usePosStore.getState().setSourceType("KIOSK");
  resetKioskSession("mount");
  // The page's idle watcher.
  ticker = setInterval(() => idleTick(Date.now()), IDLE_TICK_MS);
});

afterEach(() => {
  clearInterval(ticker);
  vi.useRealTimers();
});

describe("the idle watcher", () => {
  it("shows the slideshow after 30 s on the start screen when the idle limit is 60", () => {
    vi.advanceTimersByTime(29_000);
    expect(session().isAttractMode).toBe(false);
    vi.advanceTimersByTime(1_000);
    expect(session().isAttractMode).toBe(true);
  });

  it("shows it after 20 s when the idle limit is 20", () => {
    kiosk({ idleTimeout: 20 });
    vi.advanceTimersByTime(19_000);
    expect(session().isAttractMode).toBe(false);
    vi.advanceTimersByTime(1_000);
    expect(session().isAttractMode).toBe(true);
  });

  it("resets a menu with items after 60 s, keeping the language", () => {
    useLanguageStore.getState().setLanguage("fr");
    session().setStep("MENU");
    usePosStore.getState().addToCart(product);
    session().openProductModal(product as never);
    const before = session().sessionSeq;
    vi.advanceTimersByTime(59_000);
    expect([session().step, cart().length]).toEqual(["MENU", 1]);
    vi.advanceTimersByTime(1_000);
    expect(session()).toMatchObject({
      step: "START",
      isAttractMode: true,
      isProductModalOpen: false,
      sessionSeq: before + 1,
    });
    expect(cart()).toEqual([]);
    expect(useLanguageStore.getState().language).toBe("fr");
  });

  it("without attract on idle lands on the start screen, the slideshow one delay later", () => {
    kiosk({ resetToAttractOnIdle: false });
    session().setStep("CART");
    vi.advanceTimersByTime(60_000);
    expect([session().step, session().isAttractMode]).toEqual(["START", false]);
    vi.advanceTimersByTime(30_000);
    expect(session().isAttractMode).toBe(true);
  });

  it("ends the thank-you screen, a set order number counting as in use", () => {
    session()._applySession({ ...session(), step: "START", lastOrderNumber: "260305#K0001" });
    vi.advanceTimersByTime(60_000);
    expect(session().lastOrderNumber).toBeNull();
  });
});

describe("the submission", () => {
  beforeEach(() => {
    session().setStep("CART");
    usePosStore.getState().addToCart(product);
    usePosStore.getState().setOrderType("delivery");
    session().setStep("CONFIRM_ORDER");
  });

  it("creates one record for a double confirm, and records delivery as takeaway", async () => {
    void submitKioskOrder(hooks);
    void submitKioskOrder(hooks);
    await flush();
    expect(server.creates).toHaveLength(1);
    expect(server.creates[0].body).toMatchObject({
      status: "pending",
      orderType: "takeaway",
      total: 4,
      subtotal: 4,
      discount: 0,
    });
    server.creates[0].resolve();
    await flush();
    expect(session()).toMatchObject({
      step: "CONFIRMATION",
      submitState: "done",
      lastOrderNumber: "260305#K0001",
      lastKioskOrderId: "rec0001",
    });
    expect([cart(), printed]).toEqual([[], ["rec0001"]]);
    // Entering the step again after it finished creates nothing more.
    void submitKioskOrder(hooks);
    await flush();
    expect(server.creates).toHaveLength(1);
  });

  it("keeps the cart on a failure and creates one record on the retry", async () => {
    void submitKioskOrder(hooks);
    await flush();
    server.creates[0].reject(new Error("server down"));
    await flush();
    expect(hooks.onFailed).toHaveBeenCalledTimes(1);
    expect([session().submitState, cart().length]).toEqual(["failed", 1]);
    void submitKioskOrder(hooks);
    await flush();
    // The retry is the same submission: the server answers the order a lost answer made.
    expect(server.creates[1].clientId).toBe(server.creates[0].clientId);
    expect(server.creates[0].clientId.startsWith(session().sessionId)).toBe(true);
    server.creates[1].resolve();
    await flush();
    expect([server.records, session().step, cart()]).toEqual([1, "CONFIRMATION", []]);
  });

  it("a cart changed after a failure is a new submission", async () => {
    void submitKioskOrder(hooks);
    await flush();
    server.creates[0].reject(new Error("server down"));
    await flush();
    usePosStore.getState().addToCart(product);
    void submitKioskOrder(hooks);
    await flush();
    expect(server.creates[1].body).toMatchObject({ total: 8 });
    expect(server.creates[1].clientId).not.toBe(server.creates[0].clientId);
  });

  it("prints but does not show a result that lands after an idle reset", async () => {
    void submitKioskOrder(hooks);
    await flush();
    vi.advanceTimersByTime(60_000);
    expect(session().step).toBe("START");
    expect(cart()).toEqual([]);
    // The next guest's cart is theirs: the late result neither shows nor clears it.
    usePosStore.getState().addToCart(product);
    server.creates[0].resolve();
    await flush();
    expect(printed).toEqual(["rec0001"]);
    expect(session()).toMatchObject({ step: "START", lastOrderNumber: null, submitState: "idle" });
    expect(cart()).toHaveLength(1);
  });
});
