// The kiosk and online orders panels and the records they read.
export * from "./cloudOrderMapping";
export * from "./cloudOrdersApi";
export * from "./DateTimeFilter";
export * from "./kioskApproval";
export * from "./kioskOrdersApi";
export * from "./KioskOrdersDialog";
export * from "./kioskScanListener";
export * from "./onlineAccept";
export * from "./OnlineOrdersDialog";
