// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadStartPage } from "./startPageLoad";
import {
  HEALTH_LOST_WARNING,
  healthTick,
  isRealtimeAuthRejection,
  pb,
  pingHealth,
  sessionExpiryCheck,
  setSessionReset,
  updatePbUrl,
} from "./pb";

vi.mock("./startPageLoad", () => ({ loadStartPage: vi.fn() }));

describe("updatePbUrl", () => {
  it("normalises, applies at once and keeps the page-storage copy", () => {
    expect(updatePbUrl("192.168.1.20")).toBe("http://192.168.1.20:8090");
    expect(pb.baseURL).toBe("http://192.168.1.20:8090");
    expect(localStorage.getItem("pb_server_url")).toBe("http://192.168.1.20:8090");
    expect(pb.buildURL("/api/health")).toBe("http://192.168.1.20:8090/api/health");
  });
});

describe("session-expiry hook", () => {
  const reset = vi.fn();
  beforeEach(() => {
    reset.mockReset();
    vi.mocked(loadStartPage).mockClear();
    setSessionReset(reset);
    localStorage.setItem("token", "abc");
    window.history.replaceState(null, "", "/orders");
  });
  afterEach(() => {
    localStorage.clear();
    window.history.replaceState(null, "", "/");
  });

  it.each([
    { status: 401, authValid: true, resets: true },
    { status: 401, authValid: false, resets: true },
    { status: 403, authValid: true, resets: false },
    { status: 403, authValid: false, resets: true },
    { status: 404, authValid: false, resets: true },
    { status: 404, authValid: true, resets: false },
    { status: 400, authValid: false, resets: false },
    { status: 200, authValid: false, resets: false },
  ])(
    "status $status with a valid session $authValid resets: $resets",
    async ({ status, authValid, resets }) => {
      sessionExpiryCheck(status, authValid);
      expect(reset).toHaveBeenCalledTimes(resets ? 1 : 0);
      // After the reset, a full page load of the start page: no store keeps the old session.
      await vi.waitFor(() => expect(loadStartPage).toHaveBeenCalledTimes(resets ? 1 : 0));
    },
  );

  it("changes nothing on the sign-in page", async () => {
    window.history.replaceState(null, "", "/");
    sessionExpiryCheck(401, false);
    await Promise.resolve();
    expect(reset).not.toHaveBeenCalled();
    expect(loadStartPage).not.toHaveBeenCalled();
  });

  it("loads the start page only once the reset has finished", async () => {
    let finish = () => {};
    setSessionReset(() => new Promise<void>((resolve) => (finish = resolve)));
    sessionExpiryCheck(401, false);
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(loadStartPage).not.toHaveBeenCalled();
    finish();
    await vi.waitFor(() => expect(loadStartPage).toHaveBeenCalledTimes(1));
  });

  it("changes nothing without a stored token", () => {
    localStorage.removeItem("token");
    sessionExpiryCheck(401, false);
    expect(reset).not.toHaveBeenCalled();
  });

  it("swallows a failing reset so the response still reaches its caller", () => {
    setSessionReset(() => {
      throw new Error("boom");
    });
    expect(() => sessionExpiryCheck(401, false)).not.toThrow();
  });
});

describe("realtime rejection filter", () => {
  it.each([
    [{ message: "Previous request authorization failed" }, true],
    [{ data: { message: "the previous request authorization changed" } }, true],
    [{ response: { message: "PREVIOUS REQUEST AUTHORIZATION" } }, true],
    [{ message: "Something went wrong." }, false],
    ["previous request authorization", false],
    [null, false],
    [undefined, false],
  ])("%j is filtered: %s", (reason, filtered) => {
    expect(isRealtimeAuthRejection(reason)).toBe(filtered);
  });
});

describe("health ping", () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    { answer: () => Promise.resolve(new Response("{}", { status: 200 })), warns: false },
    { answer: () => Promise.resolve(new Response("{}", { status: 503 })), warns: true },
    { answer: () => Promise.reject(new TypeError("Failed to fetch")), warns: true },
  ])("warns only when the server is not healthy (%#)", async ({ answer, warns }) => {
    const fetchMock = vi.fn(answer);
    vi.stubGlobal("fetch", fetchMock);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await pingHealth("http://10.0.0.9:8090");
    expect(fetchMock).toHaveBeenCalledWith("http://10.0.0.9:8090/api/health", {
      cache: "no-store",
    });
    expect(warn.mock.calls).toEqual(warns ? [[HEALTH_LOST_WARNING]] : []);
    warn.mockRestore();
  });

  it.each([
    { signedIn: false, pings: 0 },
    { signedIn: true, pings: 1 },
  ])(
    "pings on its timer only with a session (signed in: $signedIn)",
    async ({ signedIn, pings }) => {
      const fetchMock = vi.fn(() => Promise.resolve(new Response("{}", { status: 200 })));
      vi.stubGlobal("fetch", fetchMock);
      const valid = vi.spyOn(pb.authStore, "isValid", "get").mockReturnValue(signedIn);
      await healthTick();
      expect(fetchMock).toHaveBeenCalledTimes(pings);
      valid.mockRestore();
    },
  );
});
