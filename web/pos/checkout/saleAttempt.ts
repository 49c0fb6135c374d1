import { genPbRecordId } from "../../shell/genPbRecordId";

export interface AttemptIdentity {
  checkoutId: string;
  orderId: string;
}

// The sales sent and not answered since the last answer, by what each was made of.
const unanswered = new Map<string, AttemptIdentity>();

/**
 * One sale attempt's identity: a confirmation repeated with the same cart and payment (after a
 * time-out or a refusal) goes under the same `checkoutId` and order id, so the server records the
 * sale once; a changed cart or payment is another attempt.
 */
export function attemptIdentity(key: string, liveId: string | null): AttemptIdentity {
  let identity = unanswered.get(key);
  if (!identity) {
    identity = { checkoutId: genPbRecordId(), orderId: liveId ?? genPbRecordId() };
    unanswered.set(key, identity);
  }
  return { ...identity };
}

/** A sale was answered: the next one, even an identical cart, is new. */
export function attemptAnswered(): void {
  unanswered.clear();
}
