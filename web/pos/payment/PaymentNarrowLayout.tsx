import { useState, type ReactNode } from "react";
import type { Translate } from "../../i18n/translation";
import { Button } from "../../ui";

/** The dialog on a narrow screen: selects on top, the summary folded, the confirmation below. */
export function NarrowLayout(props: {
  t: Translate;
  top: ReactNode;
  due: string;
  summary: ReactNode;
  body: ReactNode;
  remaining: string;
  confirm: ReactNode;
  onCancel(): void;
  submitting: boolean;
}) {
  const [expanded, setExpanded] = useState(false);
  return (
    <div className="flex flex-col gap-3">
      {props.top}
      <Button variant="ghost" onClick={() => setExpanded((e) => !e)}>
        {expanded ? props.t("summary") : props.due}
      </Button>
      {expanded ? props.summary : null}
      {props.body}
      <div className="flex items-center justify-between gap-2 border-t border-border pt-3">
        <span className="tabular-nums">{props.remaining}</span>
        <Button variant="outline" disabled={props.submitting} onClick={props.onCancel}>
          {props.t("common.cancel")}
        </Button>
        {props.confirm}
      </div>
    </div>
  );
}
