import { vi } from "vitest";
import type * as Bridge from "../../shell/bridge";
import type * as ConfirmFields from "../confirmFields";

type ImportOriginal = <T>() => Promise<T>;

/** Whether the mocked bridge says the page runs inside the desktop host; a test may flip it. */
export const desktopHost = { inHost: true };

/**
 * Factory for `vi.mock("../shell/bridge", ...)`: the real bridge, except that `isDesktopHost`
 * (fixed when the module loads) follows `desktopHost.inHost`.
 */
export async function switchableBridge(importOriginal: ImportOriginal) {
  const bridge = await importOriginal<typeof Bridge>();
  return {
    ...bridge,
    get isDesktopHost() {
      return desktopHost.inHost;
    },
  };
}

/** Factory for `vi.mock("./confirmFields", ...)`: `restartAfter` is recorded, not run. */
export async function recordedRestart(importOriginal: ImportOriginal) {
  return { ...(await importOriginal<typeof ConfirmFields>()), restartAfter: vi.fn() };
}
