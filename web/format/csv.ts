// The one CSV writer. Exports are opened in spreadsheets, and a typed name or reason that starts
// like a formula would run there: such a field is led by an apostrophe so it stays text.
// A negative amount ("-30") and a lone "-" (an empty figure) are not formulas and stay as they are.
const FORMULA_START = /^[=+\-@\t\r]/;
const PLAIN_NEGATIVE = /^-(\d+(\.\d+)?)?$/;

export function csvField(value: unknown): string {
  let text = value === undefined || value === null ? "" : String(value);
  if (FORMULA_START.test(text) && !PLAIN_NEGATIVE.test(text)) text = `'${text}`;
  return `"${text.replace(/"/g, '""')}"`;
}

/** Every field quoted, joined by commas. */
export function csvRow(fields: readonly unknown[]): string {
  return fields.map(csvField).join(",");
}
