import { LabelledTable, TableCell, TableRow } from "../ui";
import type { OrderAuditEntry } from "./auditApi";
import { auditFieldRows } from "./auditDetail";
import type { AuditCtx } from "./auditLabels";
import { terminalLabel } from "./auditLabels";

/** An expanded entry: where it was made and each field before and after. */
export function AuditEntryDetail({ entry, ctx }: { entry: OrderAuditEntry; ctx: AuditCtx }) {
  const rows = auditFieldRows(entry.before, entry.snapshot, ctx);
  return (
    <>
      {entry.terminal && (
        <div title={entry.terminal}>
          {ctx.at("print.history.col_terminal", "Terminal")}: {terminalLabel(entry.terminal, ctx)}
        </div>
      )}
      {rows.length === 0 ? (
        <div className="text-muted-foreground">
          {ctx.at("orders.audit.no_field_changes", "No field-level changes recorded.")}
        </div>
      ) : (
        <LabelledTable
          labels={[
            ctx.at("orders.audit.field", "Field"),
            ctx.at("orders.audit.before", "Before"),
            ctx.at("orders.audit.after", "After"),
          ]}
        >
          {rows.map((row) => (
            <TableRow key={row.field} data-testid="audit-field">
              <TableCell>{row.label}</TableCell>
              <TableCell className="text-destructive line-through">{row.before}</TableCell>
              <TableCell className="text-success">
                {ctx.rtl ? "←" : "→"} {row.after}
              </TableCell>
            </TableRow>
          ))}
        </LabelledTable>
      )}
    </>
  );
}
