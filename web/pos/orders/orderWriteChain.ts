// One terminal's writes of one order go one after another, each naming the `updated` the write
// before it answered. The till's own pieces (the live order's save, the kitchen's received
// marks, a status, a print count) read the order at different moments; without this they race
// with the same `updated` and the data server refuses the terminal's own second write as stale.

/** How long a write waits for the one before it; a hung request never blocks the order for good. */
export const TURN_WAIT_MS = 15_000;
const KEPT_ORDERS = 200;
const KEPT_STAMPS = 16;

interface Chain {
  tail: Promise<unknown>;
  /** The `updated` values from which only this terminal's writes led to `latest`. */
  own: string[];
  latest: string;
}

const chains = new Map<string, Chain>();

/** One instant, one text: the server's and the browser's forms of a date compare equal. */
export function stampKey(stamp: Date | string | undefined | null): string {
  if (stamp instanceof Date) return Number.isNaN(stamp.getTime()) ? "" : stamp.toISOString();
  if (typeof stamp !== "string" || !stamp) return "";
  const time = Date.parse(stamp.replace(" ", "T"));
  return Number.isNaN(time) ? stamp : new Date(time).toISOString();
}

function chainOf(id: string): Chain {
  let chain = chains.get(id);
  if (!chain) {
    chain = { tail: Promise.resolve(), own: [], latest: "" };
    chains.set(id, chain);
    if (chains.size > KEPT_ORDERS) chains.delete(chains.keys().next().value as string);
  }
  return chain;
}

function waitTurn(previous: Promise<unknown>): Promise<unknown> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise((resolve) => (timer = setTimeout(resolve, TURN_WAIT_MS)));
  return Promise.race([previous, late]).finally(() => clearTimeout(timer));
}

function answered(chain: Chain, sent: string, stored: string) {
  if (!stored) return;
  // The write was accepted at `sent`: from there on, only this terminal's writes.
  const own = sent && chain.own.includes(sent) ? chain.own : sent ? [sent] : [];
  chain.own = [...own, stored].slice(-KEPT_STAMPS);
  chain.latest = stored;
}

/**
 * Runs `send` after this terminal's earlier writes of the order. `read` is the `updated` the
 * caller read ("" for a write that checks nothing). A read that only this terminal's own writes
 * overtook goes as the last answer's `updated`; any other read goes as it is, so another
 * terminal's write in between is still refused. A write that checks nothing is sent checked
 * against the last answer when there is one, and unchecked only when that is stale, so the next
 * write knows whether it follows on from it.
 */
export function inTurn<T extends { updated?: Date | string }>(
  id: string,
  read: Date | string | undefined,
  send: (read: string) => Promise<T>,
  isStale: (error: unknown) => boolean,
): Promise<T> {
  const chain = chainOf(id);
  const turn = waitTurn(chain.tail).then(async () => {
    const asked = stampKey(read);
    if (asked) {
      const sent = chain.own.includes(asked) ? chain.latest : asked;
      const stored = await send(sent);
      answered(chain, sent, stampKey(stored.updated));
      return stored;
    }
    if (chain.latest) {
      try {
        const stored = await send(chain.latest);
        answered(chain, chain.latest, stampKey(stored.updated));
        return stored;
      } catch (error) {
        if (!isStale(error)) throw error;
      }
    }
    const stored = await send("");
    answered(chain, "", stampKey(stored.updated));
    return stored;
  });
  chain.tail = turn.catch(() => {});
  return turn;
}

/** A record this terminal just created: the writes that follow start from its `updated`. */
export function createdAt(id: string, updated: Date | string | undefined) {
  const chain = chainOf(id);
  if (!chain.latest) answered(chain, "", stampKey(updated));
}

/** Settles once the writes of the order this terminal has started so far are answered. */
export function afterOwnWrites(id: string): Promise<void> {
  const chain = chains.get(id);
  return chain ? waitTurn(chain.tail).then(() => {}) : Promise.resolve();
}

/** Forgets every chain; for tests. */
export function resetOrderWriteChains() {
  chains.clear();
}
