import type { CashMovement } from "../cashRegistersApi";

/** A manual cash-in of 10 on register "r1"; tests override what they look at. */
export function testMovement(fields: Partial<CashMovement> = {}): CashMovement {
  return {
    id: "m1",
    registerId: "r1",
    type: "encaissement",
    operationType: "manual_in",
    amount: 10,
    description: "",
    category: "",
    notes: "",
    relatedOrderId: "",
    relatedInvoiceRef: "",
    relatedPaymentId: "",
    relatedExpenseId: "",
    paymentMethod: "",
    isSystemGenerated: false,
    transferRegisterId: "",
    transferTransactionId: "",
    sessionId: "",
    createdBy: "",
    createdAt: "2026-03-05T10:00:00.000Z",
    updatedAt: "",
    validated: true,
    ...fields,
  };
}
