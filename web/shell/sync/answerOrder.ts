/**
 * Orders the answers of overlapping requests for one record or list: reads, and writes that
 * answer the record as stored. An answer is shown unless that of a request begun after it has
 * been shown already, so a late answer never undoes a newer one, and the first to land shows
 * while the others are still out.
 *
 * A write is ordered by when it began: the server stores it after that, so a read begun later,
 * such as the reload its own change event starts, may already hold a newer record than the
 * write's answer (another terminal's change), and must not be undone by it.
 */
export interface AnswerOrder {
  /** A request begins: its ticket, to hand to `take` with its answer. */
  begin(): number;
  /** Whether the answer of the request with this ticket is to be shown; if so it is the newest. */
  take(ticket: number): boolean;
}

export function answerOrder(): AnswerOrder {
  let begun = 0;
  let shown = 0;
  return {
    begin: () => ++begun,
    take(ticket) {
      if (ticket < shown) return false;
      shown = ticket;
      return true;
    },
  };
}
