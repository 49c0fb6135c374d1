// Delivery orders: the guest's contact, the driver and the delivery buttons.
export * from "./delivery";
export * from "./DeliveryButtons";
export * from "./deliveryContact";
export * from "./DeliveryContactDialog";
export * from "./DeliveryPhoneStep";
export * from "./DriverPicker";
export * from "./guestContact";
