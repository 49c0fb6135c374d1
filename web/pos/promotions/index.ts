// The promotion engine, its rules and the promotions API.
export * from "./buyXGetY";
export * from "./CouponBlock";
export * from "./promotionDiscounts";
export * from "./promotionEngine";
export * from "./promotionRules";
export * from "./promotionsApi";
export * from "./promotionTypes";
