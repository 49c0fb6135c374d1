import { invoke, relaunch } from "../../shell/bridge";
import { updatePbUrl } from "../../shell/pb";
import { DEFAULT_SERVER_URL, normalizeUrl } from "../../shell/serverAddress";
import { sqlStorageService } from "../../shell/sqlStorage";

export type Role = "server" | "client";

/** What applying a role touches; the tab passes the real ones, tests their stand-ins. */
export interface ModeDeps {
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
  setItem: (key: string, value: unknown) => Promise<void>;
  updatePbUrl: (url: string) => unknown;
  relaunch: () => Promise<unknown>;
  reload: () => void;
}

export const hostDeps = (): ModeDeps => ({
  invoke: (command, args) => invoke(command, args),
  setItem: (key, value) => sqlStorageService.setItem(key, value),
  updatePbUrl,
  relaunch,
  reload: () => window.location.reload(),
});

const quietly = (p: Promise<unknown>) => p.catch(() => undefined);

/** The role this terminal runs: the host's answer, else the stored one, else "server". */
export async function currentRole(deps: Pick<ModeDeps, "invoke">, stored: unknown): Promise<Role> {
  const fallback: Role = stored === "client" ? "client" : "server";
  try {
    const answer = await deps.invoke("get_server_mode");
    return answer === true ? "server" : answer === false ? "client" : fallback;
  } catch {
    return fallback;
  }
}

/** The stored address without its scheme, as the address field shows it. */
export const addressText = (url: unknown) =>
  typeof url === "string" ? url.replace(/^https?:\/\//i, "") : "";

export function canApply(current: Role, selected: Role, address: string, busy: boolean) {
  if (busy) return false;
  if (selected === "client") return address.trim() !== "";
  return selected !== current;
}

/** Stores the role and the data-server address, stops a local server going client, restarts. */
export async function applyMode(selected: Role, address: string, deps: ModeDeps) {
  await quietly(deps.invoke("set_server_mode", { mode: selected === "server" }));
  await deps.setItem("app_mode", selected);
  await deps.setItem("quenzo_mode_setup_completed", true);
  if (selected === "server") {
    deps.updatePbUrl(DEFAULT_SERVER_URL);
    await deps.setItem("pb_server_url", DEFAULT_SERVER_URL);
  } else {
    const url = normalizeUrl(address);
    deps.updatePbUrl(url);
    await deps.setItem("pb_server_url", url);
    await quietly(deps.invoke("stop_pocketbase"));
  }
  try {
    await deps.relaunch();
  } catch {
    deps.reload();
  }
}
