// Taking payment: the payment dialog, tenders and change, the payments API, receipts and the
// cash drawer.
export * from "./AmountProblem";
export * from "./cashDrawerApi";
export * from "./DrawerButton";
export * from "./drawerOpening";
export * from "./DrawerPinDialog";
export * from "./paymentMath";
export * from "./PaymentModal";
export * from "./PaymentNarrowLayout";
export * from "./paymentSuccess";
export * from "./PaymentSuccessDialog";
export * from "./paymentsApi";
export * from "./PaymentSummary";
export * from "./PaymentTerm";
export * from "./printReceiptCounted";
export * from "./receiptPrintsApi";
export * from "./usePaymentStore";
export * from "./whatsappInvoice";
