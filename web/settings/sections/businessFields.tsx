import { useEffect, useState, type ReactNode } from "react";
import { ChevronDown } from "lucide-react";
import { useTranslation } from "../../i18n/translation";
import { Badge, Card, CardContent, cn, Field, Input, Textarea, Tooltip } from "../../ui";

/**
 * A text field that commits on leaving it when the text differs from the stored one; a field
 * whose stored value is a number commits on every leaving.
 */
export function BlurField({
  label,
  stored,
  onCommit,
  multiline = false,
  pending = false,
  testId,
  ...props
}: {
  label: ReactNode;
  stored: string | number | null;
  onCommit: (text: string) => void;
  multiline?: boolean;
  pending?: boolean;
  testId?: string;
  placeholder?: string;
  type?: string;
  dir?: string;
}) {
  const shown = stored === null ? "" : String(stored);
  const [text, setText] = useState(shown);
  useEffect(() => setText(shown), [shown]);
  const commit = () => {
    if (typeof stored === "number" || text !== shown) onCommit(text);
  };
  const control = multiline ? (
    <Textarea
      value={text}
      data-testid={testId}
      onChange={(e) => setText(e.target.value)}
      onBlur={commit}
      {...props}
    />
  ) : (
    <Input
      value={text}
      data-testid={testId}
      onChange={(e) => setText(e.target.value)}
      onBlur={commit}
      {...props}
    />
  );
  return (
    <Field
      label={
        <span className="inline-flex items-center gap-2">
          {label}
          {pending ? <PendingBadge /> : null}
        </span>
      }
    >
      {control}
    </Field>
  );
}

/** Marks a field the online-ordering service cannot take yet. */
export function PendingBadge() {
  const { t } = useTranslation();
  return (
    <Tooltip
      content={t(
        "settings.bp_pending_hint",
        "Saved locally — the Quenzo Cloud API has no field for this yet.",
      )}
    >
      <Badge variant="warning" tabIndex={0}>
        {t("settings.bp_pending", "Not synced")}
      </Badge>
    </Tooltip>
  );
}

/** A card that starts collapsed and opens on its heading. */
export function Collapsible({
  title,
  description,
  children,
  testId,
}: {
  title: ReactNode;
  description?: ReactNode;
  children: ReactNode;
  testId?: string;
}) {
  const [open, setOpen] = useState(false);
  return (
    <Card>
      <button
        type="button"
        className="flex w-full items-center justify-between gap-3 p-4 text-start"
        aria-expanded={open}
        data-testid={testId}
        onClick={() => setOpen((o) => !o)}
      >
        <span>
          <span className="block font-semibold">{title}</span>
          {description ? (
            <span className="block text-sm text-muted-foreground">{description}</span>
          ) : null}
        </span>
        <ChevronDown className={cn("size-4 transition-transform", open && "rotate-180")} />
      </button>
      {open ? <CardContent className="flex flex-col gap-4">{children}</CardContent> : null}
    </Card>
  );
}
