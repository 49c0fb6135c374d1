// The service floor as the till sees it: tables, floors and moving an order.
export * from "./floorsApi";
export * from "./posTables";
export * from "./tablesApi";
export * from "./TableSelector";
export * from "./WaiterPicker";
