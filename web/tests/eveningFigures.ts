// One evening's day figures as the data server answers them for the sales the SDK suite
// `evening_figures.test.ts` stores on one register (VAT 10 %): that suite checks every report
// reads them, and the pages' tests draw and print this same answer.
export const EVENING = {
  grossSales: 84.7, // 18.50 + 10 + 6.20 + 30 + 20; the refunded 8.00 is left out
  discounts: 3, // the manual one (points redeemed count here too)
  promotions: 2,
  netSales: 79.7,
  vat: 7.97,
  totalSales: 87.67,
  tips: 2,
  refunds: 8.8,
  // cash: 10 + 11 + 27.50 + 8.80 (the refunded sale) + 20 (toward the account) − 8.80
  received: { cash: 68.5, card: 19.17, ewallet: 0 },
  receivedTotal: 87.67,
  cashTakings: 68.5,
  cashIn: 20,
  cashOut: 5,
  openingCash: 150,
  expectedCash: 233.5,
  onAccountSales: 22,
  customerPayments: 20,
  outstandingCredit: 2,
  orders: 5,
  refundedOrders: 1,
};
