export { currencyFormatOf, formatAmount, useCurrency, type CurrencyFormat } from "./currency";
export { lri, Num, OrderNumber, orderRef } from "./bidi";
export {
  DATE_AND_TIME,
  dateLocale,
  fmtDate,
  formatDateIn,
  formatNumberIn,
  formatTimeIn,
  localeTag,
  useFormatters,
} from "./formatters";
export { csvField, csvRow } from "./csv";
