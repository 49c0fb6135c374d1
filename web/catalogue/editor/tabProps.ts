import type { Translate } from "../../i18n/translation";
import type { EditorForm, PendingEntries } from "./editorForm";
import type { EditorProblems } from "./editorRules";

/** What every tab of the product editor gets: the form, its change and the pending entries. */
export interface EditorTabProps {
  form: EditorForm;
  change: (patch: Partial<EditorForm>) => void;
  pending: PendingEntries;
  changePending: (patch: Partial<PendingEntries>) => void;
  t: Translate;
  /** What the server refused in the last save, by field, until that field is changed. */
  refused: EditorProblems;
}
