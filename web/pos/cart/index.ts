// The sale being built: its lines, totals and discounts, the till store that holds it and
// keeps it saved as a live order, and the cart panel.
export * from "./CartActions";
export * from "./CartCustomer";
export * from "./CartHeader";
export * from "./CartLineEditDialog";
export * from "./CartLineRow";
export * from "./cartLines";
export * from "./cartPanel";
export * from "./CartPanel";
export * from "./cartTotals";
export * from "./DiscountDialog";
export * from "./discountPreview";
export * from "./lineEditEntry";
export * from "./liveOrderSync";
export * from "./posState";
export * from "./SupplementsModal";
export * from "./usePosStore";
export * from "./visibleSupplements";
export * from "./weightEntry";
export * from "./WeightInputModal";
