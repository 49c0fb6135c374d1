import { pb } from "../pb";

export interface RecoverRequest {
  username: string;
  recoveryCode: string;
  newPassword: string;
  newPasswordConfirm: string;
  terminal: string;
}

export type RecoverResult =
  { ok: true } | { ok: false; error: string; retryAfterMinutes?: number; message?: string };

export type GenerateResult =
  { ok: boolean; code: string; setAt: string } | { ok: false; error: string };

/** Twelve characters A-Z/0-9 in groups of four: XXXX-XXXX-XXXX. */
export function formatRecoveryInput(text: string | null | undefined): string {
  const clean = (text ?? "")
    .toUpperCase()
    .replace(/[^A-Z0-9]/g, "")
    .slice(0, 12);
  return clean.replace(/(.{4})(?=.)/g, "$1-");
}

function withOptional(
  body: Record<string, unknown>,
  extra: Record<string, unknown>,
): Record<string, unknown> {
  for (const [key, value] of Object.entries(extra)) if (value !== undefined) body[key] = value;
  return body;
}

export const recoveryApi = {
  async generate(
    userId: string,
    adminPassword?: string,
    terminal?: string,
  ): Promise<GenerateResult> {
    try {
      const answer = await pb.send("/api/users/recovery/generate", {
        method: "POST",
        body: withOptional({ userId }, { adminPassword, terminal }),
        requestKey: null,
      });
      return {
        ok: Boolean(answer?.ok),
        code: String(answer?.code ?? ""),
        setAt: String(answer?.setAt ?? ""),
      };
    } catch (error) {
      const code = (error as { response?: { error?: unknown } })?.response?.error;
      return { ok: false, error: typeof code === "string" ? code : "save_failed" };
    }
  },

  /** `success` records whether the action worked (a print the printer refused is `false`). */
  logAction(userId: string, action: string, terminal?: string, success?: boolean): void {
    pb.send("/api/users/recovery/audit", {
      method: "POST",
      body: withOptional({ userId, action }, { terminal, success }),
      requestKey: null,
    }).catch(() => {});
  },

  ackRegenerationNotice(): void {
    pb.send("/api/auth/recovery-notice-ack", { method: "POST", body: {}, requestKey: null }).catch(
      () => {},
    );
  },

  /** A plain request: the member who forgot the password has no session. */
  async recoverPassword(request: RecoverRequest): Promise<RecoverResult> {
    let response: Response;
    try {
      response = await fetch(`${pb.baseURL}/api/auth/recover`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(request),
      });
    } catch {
      return { ok: false, error: "network" };
    }
    let body: Record<string, unknown> | null = null;
    try {
      const parsed: unknown = await response.json();
      if (parsed && typeof parsed === "object") body = parsed as Record<string, unknown>;
    } catch {
      body = null;
    }
    if (response.ok && body?.ok === true) return { ok: true };
    const result: RecoverResult = {
      ok: false,
      error: typeof body?.error === "string" ? body.error : "network",
    };
    if (typeof body?.retryAfterMinutes === "number")
      result.retryAfterMinutes = body.retryAfterMinutes;
    if (typeof body?.message === "string") result.message = body.message;
    return result;
  },
};
