// The one CSV writer. Exports are opened in spreadsheets, and a typed name or reason that starts
// like a formula would run there: such a field is led by an apostrophe so it stays text.
const FORMULA_START = /^[=+\-@\t\r]/;

export function csvField(value: unknown): string {
  let text = value === undefined || value === null ? "" : String(value);
  if (FORMULA_START.test(text)) text = `'${text}`;
  return `"${text.replace(/"/g, '""')}"`;
}

/** Every field quoted, joined by commas. */
export function csvRow(fields: readonly unknown[]): string {
  return fields.map(csvField).join(",");
}
