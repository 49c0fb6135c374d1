// Loyalty points at the till and their API.
export * from "./loyaltyApi";
export * from "./LoyaltyBlock";
export * from "./loyaltySettingsApi";
export * from "./tillLoyalty";
export * from "./useLoyaltyStore";
