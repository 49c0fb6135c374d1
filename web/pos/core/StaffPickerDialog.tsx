import { FormDialog, cn } from "../../ui";

export interface StaffChoice {
  id: string;
  name: string;
  /** Under the name: a waiter's "#code", a driver's phone. */
  detail?: string;
}

/** Two columns of staff; pressing the chosen one clears the choice, another one takes it. */
export function StaffPickerDialog({
  open,
  onOpenChange,
  title,
  empty,
  staff,
  selectedId,
  onChoose,
  accent,
}: {
  open: boolean;
  onOpenChange(open: boolean): void;
  title: string;
  empty: string;
  staff: readonly StaffChoice[];
  selectedId: string | null;
  onChoose(choice: StaffChoice | null): void;
  accent: "warning" | "primary";
}) {
  return (
    <FormDialog open={open} onOpenChange={onOpenChange} size="md" title={title}>
      {staff.length === 0 ? (
        <p className="py-6 text-center text-sm text-muted-foreground">{empty}</p>
      ) : (
        <div className="grid max-h-[60vh] grid-cols-2 gap-2 overflow-y-auto">
          {staff.map((member) => {
            const chosen = member.id === selectedId;
            return (
              <button
                key={member.id}
                type="button"
                data-testid="staff-option"
                aria-pressed={chosen}
                className={cn(
                  "flex items-center gap-2 rounded-lg border border-border p-2 text-start hover:bg-accent",
                  chosen && accent === "warning" && "border-warning bg-warning-soft",
                  chosen && accent === "primary" && "border-primary bg-primary/10",
                )}
                onClick={() => {
                  onChoose(chosen ? null : member);
                  onOpenChange(false);
                }}
              >
                <span className="flex size-8 shrink-0 items-center justify-center rounded-full bg-muted font-semibold">
                  {member.name.trim().charAt(0).toUpperCase()}
                </span>
                <span className="flex min-w-0 flex-col">
                  <span className="truncate font-medium">{member.name}</span>
                  {member.detail && (
                    <span className="text-xs text-muted-foreground" dir="ltr">
                      {member.detail}
                    </span>
                  )}
                </span>
              </button>
            );
          })}
        </div>
      )}
    </FormDialog>
  );
}
