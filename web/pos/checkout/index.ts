// Finishing a sale: the checkout route, the kitchen send and the words for what the server refused.
export * from "./checkout";
export * from "./checkoutApi";
export * from "./kitchenSend";
export * from "./saleAttempt";
export * from "./saveRefusal";
