import type { PushResult } from "../../catalogue/publication";
import type { CloudConfig } from "../../shell/cloud/cloudBridge";
import { linkAnswered } from "../../shell/cloud/linkAge";

export type CloudChip = "connected" | "offline" | "disabled";

/** Connected only while the link is on and its last answer is recent; off is off. */
export function chipOf(status: CloudConfig | null, nowMs: number): CloudChip {
  const on = Boolean(status?.enabled && status.has_key);
  if (on && linkAnswered(Boolean(status?.connected), status?.last_heartbeat, nowMs))
    return "connected";
  return on ? "offline" : "disabled";
}

/** One line per failed part: "entity: HTTP status error", trimmed. */
export function failedLines(results: PushResult[]): string {
  return results
    .filter((r) => !r.ok)
    .map((r) =>
      [`${r.entity}:`, r.status !== undefined ? `HTTP ${r.status}` : "", r.error ?? ""]
        .filter(Boolean)
        .join(" "),
    )
    .join("\n");
}

export type TestOutcome = "ok" | "unauthorized" | "failed";
export const testOutcome = (status: number): TestOutcome =>
  status >= 200 && status <= 299
    ? "ok"
    : status === 401 || status === 403
      ? "unauthorized"
      : "failed";

export const CUSTOMER_CREATION = [
  {
    value: "never",
    key: "settings.cc_never",
    label: "Never create customers automatically (recommended)",
  },
  {
    value: "registered_only",
    key: "settings.cc_registered_only",
    label: "Only for registered online accounts",
  },
  { value: "always", key: "settings.cc_always", label: "Always create customers" },
  { value: "ask", key: "settings.cc_ask", label: "Ask the cashier on first sync" },
] as const;
