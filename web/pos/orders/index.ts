// Order records: their types, mapping, API, numbers, money and totals, and the orders list store.
export * from "./analyticsCache";
export * from "./dayWindow";
export * from "./minorUnits";
export * from "./orderConstants";
export * from "./orderFilter";
export * from "./orderMapping";
export * from "./orderMoney";
export * from "./orderNumbers";
export * from "./ordersApi";
export * from "./orderService";
export * from "./orderTotals";
export * from "./orderTypes";
export * from "./orderWriteChain";
export * from "./useOrdersStore";
