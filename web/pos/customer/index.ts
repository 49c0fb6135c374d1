// The customer a sale is for: picking one, and their balance.
export * from "./CustomerBalance";
export * from "./CustomerPicker";
export * from "./tillCustomers";
