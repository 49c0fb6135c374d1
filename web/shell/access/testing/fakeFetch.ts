import { vi } from "vitest";

export interface SentRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  body: unknown;
  headers: Record<string, string>;
}

export type Answer = { status: number; body?: unknown } | "unreachable";

/**
 * Replaces fetch with a stand-in data server so tests see exactly what the real client sends.
 * `answer` is looked up for every request; the default answers 200 with an empty object.
 */
export function installFakeFetch() {
  const sent: SentRequest[] = [];
  const state = { answer: (_req: SentRequest): Answer => ({ status: 200, body: {} }) };
  vi.stubGlobal("fetch", async (url: string, init: RequestInit = {}) => {
    const u = new URL(url);
    const req: SentRequest = {
      method: init.method ?? "GET",
      path: u.pathname,
      query: u.searchParams,
      body: typeof init.body === "string" ? JSON.parse(init.body) : init.body,
      headers: Object.fromEntries(new Headers(init.headers).entries()),
    };
    sent.push(req);
    const answer = state.answer(req);
    if (answer === "unreachable") throw new TypeError("Failed to fetch");
    const text =
      answer.body === undefined
        ? null
        : typeof answer.body === "string"
          ? answer.body
          : JSON.stringify(answer.body);
    return new Response(answer.status === 204 ? null : text, {
      status: answer.status,
      headers: { "Content-Type": "application/json" },
    });
  });
  return {
    sent,
    answerWith(fn: (req: SentRequest) => Answer) {
      state.answer = fn;
    },
  };
}

export function listPage(items: unknown[]) {
  return { page: 1, perPage: 1000, totalItems: items.length, totalPages: 1, items };
}

/** An unsigned token the client counts as valid until `expSeconds` (the client never checks signatures). */
export function fakeToken(expSeconds = Math.floor(Date.now() / 1000) + 3600): string {
  const part = (o: object) =>
    btoa(JSON.stringify(o)).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_");
  return `${part({ alg: "HS256", typ: "JWT" })}.${part({ id: "u1", type: "auth", exp: expSeconds })}.sig`;
}
