// Held orders: holding a sale, the held orders dialog and paying them all.
export * from "./HeldOrderRow";
export * from "./heldOrders";
export * from "./HeldOrdersDialog";
export * from "./HeldOrdersList";
export * from "./holdOrder";
export * from "./PayAllDialog";
export * from "./payAllHeld";
