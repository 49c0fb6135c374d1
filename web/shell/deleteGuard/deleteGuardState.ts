/** Everything the guard's dialog shows and does; the dialog itself only draws it. */
export interface DeleteGuardState {
  open: boolean;
  /** The data server's words, else the standard explanation. */
  message: string;
  /** "Deactivate instead" is offered only when the action holds a `deactivate`. */
  canDeactivate: boolean;
  /** The deactivation runs: its button shows a spinner and is disabled. */
  running: boolean;
  /** "Keep it": closes the dialog, nothing changes. */
  keep: () => void;
  /** Closes on success with "Record deactivated."; stays open on failure. */
  deactivate: () => Promise<void>;
}
