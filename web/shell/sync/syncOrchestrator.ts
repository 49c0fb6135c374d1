// Loading the shared data after sign-in, in two tiers, and keeping it live: the logic behind
// PocketBaseInit, with no React in it.
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useGuardStore, validateAccess } from "../access/sessionGuard";
import { useUserStore } from "../access/userStore";
import { listen } from "../bridge";
import { getCloudConfig, isServerTerminal } from "../cloud/cloudBridge";
import { cloudStatusOf, useCloudStore } from "../cloud/useCloudStore";
import { pb } from "../pb";
import { watchConnection } from "./connection";
import { tellRealtimeReconnect } from "./realtimeReconnect";
import { safeUnsubscribe } from "./safeUnsubscribe";
import { syncRegistry, type Unsubscribe } from "./syncRegistry";
import { useSyncStatusStore, type SyncKey } from "./syncStatus";

export const CATALOGUE_PUSH_INTERVAL_MS = 1_800_000;

export type Navigate = (path: string, options: { replace: boolean }) => void;

function isAbort(error: unknown): boolean {
  if (error === null || error === undefined) return true;
  const e = error as { status?: unknown; isAbort?: unknown; name?: unknown };
  return e.isAbort === true || e.status === 0 || e.name === "AbortError";
}

/** The banner's text for a failure: the server's words first. */
export function syncErrorMessage(error: unknown): string {
  const e = error as {
    response?: { message?: unknown };
    statusText?: unknown;
    message?: unknown;
  } | null;
  for (const text of [e?.response?.message, e?.statusText, e?.message])
    if (typeof text === "string" && text) return text;
  return "Unknown error";
}

export async function trackedLoad(key: SyncKey, task: () => Promise<unknown>): Promise<void> {
  const status = useSyncStatusStore.getState();
  status.setLoading(key);
  try {
    await task();
    useSyncStatusStore.getState().setSuccess(key);
  } catch (error) {
    if (isAbort(error))
      console.debug(`[Sync] "${key}" aborted (backend restarting / offline); will retry.`);
    else console.error(`[Sync] Failed to sync "${key}"`, error);
    useSyncStatusStore.getState().setError(key, syncErrorMessage(error));
  }
}

/** syncData keeps its failure in the store; the banner must still see it, as critical. */
async function loadSettings(): Promise<void> {
  await useSettingsStore.getState().syncData();
  const error = useSettingsStore.getState().error;
  if (error) throw new Error(error);
}

async function healthy(): Promise<boolean> {
  try {
    const response = await fetch(`${pb.baseURL}/api/health`, { cache: "no-store" });
    return response.ok;
  } catch {
    return false;
  }
}

/** Access check, health check, then both tiers. Answers whether the data server was reached. */
export async function runInitialSync(navigate: Navigate): Promise<boolean> {
  const user = useUserStore.getState().currentUser;
  if (!user) return false;
  const access = await validateAccess();
  if (!access.ok) {
    console.warn("[Sync] blocked reason=" + (access.reason || "unknown"));
    if (access.reason) useGuardStore.getState().setBlockReason(access.reason);
    useUserStore.getState().logout();
    navigate("/", { replace: true });
    return false;
  }
  if (!(await healthy())) {
    console.warn(
      "[Sync] PocketBase unreachable during initial sync — POS will load from local cache.",
    );
    return false;
  }
  console.info("[Sync] Starting data sync for user:", user.name);
  await Promise.all([
    trackedLoad("settings", loadSettings),
    trackedLoad("users", () => useUserStore.getState().syncUsers()),
  ]);
  console.info("[Sync] Tier 1 complete — POS is now interactive.");
  if (await isServerTerminal()) {
    try {
      const migrated = await useUserStore.getState().migrateToRbac();
      if (migrated > 0)
        console.info(`[Sync] RBAC: migrated ${migrated} staff to role-based access.`);
    } catch (error) {
      console.warn("[Sync] RBAC backfill skipped (non-fatal):", error);
    }
  }
  for (const [key, load] of syncRegistry.tier2()) void trackedLoad(key, load);
  console.info("[Sync] Tier 2 sync initiated in background.");
  return true;
}

/** The part of the realtime client that tells when its connection was made. */
export interface RealtimeConnection {
  subscribe(topic: "PB_CONNECT", callback: () => void): Promise<() => unknown>;
}

/**
 * Calls `onReconnect` each time the realtime connection is made again after it dropped. The
 * client subscribes again by itself, but what changed while it was away never arrives. The
 * connection made for this subscription itself is announced before it resolves, so it is not
 * taken for a reconnect.
 */
export async function watchReconnects(
  realtime: RealtimeConnection,
  onReconnect: () => void,
): Promise<Unsubscribe> {
  let watching = false;
  const stop = await realtime.subscribe("PB_CONNECT", () => {
    if (watching) onReconnect();
  });
  watching = true;
  return safeUnsubscribe(stop);
}

/**
 * One signed-in user's sync: the initial load, the realtime subscriptions and the cloud wiring.
 * Once stopped it opens nothing more, and closes what a still-running step opens later.
 */
export class SyncSession {
  private stopped = false;
  private subscriptions: Unsubscribe[] = [];
  private cloud: Unsubscribe[] = [];
  private cloudGeneration = 0;
  private catchingUp = false;
  private catchUpAgain = false;

  constructor(
    private readonly navigate: Navigate,
    // Without EventSource (tests, old engines) the client cannot connect at all.
    private readonly realtime: RealtimeConnection | null = typeof EventSource === "undefined"
      ? null
      : pb.realtime,
  ) {}

  get isStopped(): boolean {
    return this.stopped;
  }

  async start(): Promise<void> {
    await runInitialSync(this.navigate);
    if (this.stopped) return;
    const access = await validateAccess();
    // The user may have changed while the loads ran: that run must open nothing.
    if (this.stopped || !access.ok) return;
    for (const entry of syncRegistry.subscriptions()) {
      entry
        .open()
        .then((stop) => this.keep(this.subscriptions, safeUnsubscribe(stop), () => this.stopped))
        .catch((error) => console.warn(entry.warning, error));
    }
    if (this.realtime) this.keep(this.subscriptions, watchConnection(), () => this.stopped);
    if (this.realtime)
      watchReconnects(this.realtime, () => void this.catchUp())
        .then((stop) => this.keep(this.subscriptions, stop, () => this.stopped))
        .catch((error) => console.warn("[PocketBaseInit] Reconnect watch failed:", error));
    await this.wireCloud();
  }

  /** After a reconnect: the loads again, so what changed meanwhile reaches the stores. */
  async catchUp(): Promise<void> {
    if (this.stopped) return;
    if (this.catchingUp) {
      this.catchUpAgain = true;
      return;
    }
    this.catchingUp = true;
    try {
      do {
        this.catchUpAgain = false;
        console.info("[Sync] Realtime connection restored — loading what changed meanwhile.");
        tellRealtimeReconnect();
        await runInitialSync(this.navigate).catch((error) =>
          console.warn("[Sync] Reload after reconnect failed:", error),
        );
      } while (this.catchUpAgain && !this.stopped);
    } finally {
      this.catchingUp = false;
    }
  }

  retry(): Promise<boolean> {
    return runInitialSync(this.navigate);
  }

  stop(): void {
    this.stopped = true;
    for (const stop of this.subscriptions.splice(0)) stop();
    this.teardownCloud();
  }

  /** After the link's configuration was saved. */
  async rewireCloud(): Promise<void> {
    if (this.stopped) return;
    this.teardownCloud();
    await this.wireCloud();
  }

  private keep(list: Unsubscribe[], stop: Unsubscribe, gone: () => boolean): void {
    if (gone()) stop();
    else list.push(stop);
  }

  teardownCloud(): void {
    this.cloudGeneration++;
    for (const stop of this.cloud.splice(0)) stop();
  }

  async wireCloud(): Promise<void> {
    const generation = this.cloudGeneration;
    const gone = () => this.stopped || generation !== this.cloudGeneration;
    const hold = (stop: Unsubscribe) => this.keep(this.cloud, stop, gone);
    try {
      if (!(await isServerTerminal()) || gone()) return;
      const refresh = async () => {
        try {
          useCloudStore.getState().setStatus(cloudStatusOf(await getCloudConfig()));
        } catch {
          // The status stays as it was; the next heartbeat tries again.
        }
      };
      await refresh();
      const config = await getCloudConfig().catch(() => null);
      if (!config?.enabled || !config.has_key || gone()) return;

      const participants = syncRegistry.cloud();
      for (const p of participants) if (p.load) await p.load();
      for (const p of participants) {
        if (!p.open || gone()) continue;
        p.open()
          .then((stop) => hold(safeUnsubscribe(stop)))
          .catch((error) => console.warn(p.warning, error));
      }
      const unlisten = await listen("cloud-status", () => void refresh());
      hold(safeUnsubscribe(unlisten));

      const push = syncRegistry.cataloguePush();
      if (push && !gone()) {
        void Promise.resolve(push.pushCatalog()).catch(() => {});
        const timer = setInterval(() => void push.pushCatalog(), CATALOGUE_PUSH_INTERVAL_MS);
        hold(() => clearInterval(timer));
        hold(watchCatalogue(push.schedulePush));
        if (push.watchLists) hold(push.watchLists(push.schedulePush));
      }
    } catch (error) {
      console.warn("[PocketBaseInit] cloud integration wiring skipped:", error);
    }
  }
}

/** Schedules a push of the restaurant's details when their cached value changed (by identity). */
export function watchCatalogue(schedulePush: (entity: string) => void): Unsubscribe {
  return useSettingsStore.subscribe((next, previous) => {
    if (
      next.restaurantInfo !== previous.restaurantInfo ||
      next.currencySymbol !== previous.currencySymbol
    )
      schedulePush("settings");
    if (next.businessProfile !== previous.businessProfile) schedulePush("business");
  });
}
