export type SaveStatus = "idle" | "saving" | "saved" | "error";

export const AUTOSAVE_DELAY_MS = 600;
export const SAVE_SETTLE_MS = 500;
export const SAVED_SHOWN_MS = 2500;

/**
 * The layout editor's save rhythm: edits restart one 600 ms timer; a save writes, waits 500 ms,
 * reads "saved", then "idle" 2.5 s later. A timer that fires during a save marks it pending and
 * schedules again once the save ends; an edit during a save keeps the draft dirty.
 */
export class LayoutAutosave {
  private timer: ReturnType<typeof setTimeout> | undefined;
  private saving = false;
  private pending = false;
  private edits = 0;
  private status: SaveStatus = "idle";

  constructor(
    private readonly write: () => void | Promise<void>,
    private readonly onStatus: (status: SaveStatus) => void,
    /** Called when a save completed with no edit since it started. */
    private readonly onClean: () => void,
  ) {}

  edit(): void {
    this.edits += 1;
    this.setStatus("saving");
    this.schedule();
  }

  /** Saves at once unless a save is running. */
  saveNow(): void {
    if (this.saving) return;
    clearTimeout(this.timer);
    this.timer = undefined;
    void this.run();
  }

  private schedule(): void {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = undefined;
      if (this.saving) this.pending = true;
      else void this.run();
    }, AUTOSAVE_DELAY_MS);
  }

  private setStatus(status: SaveStatus): void {
    this.status = status;
    this.onStatus(status);
  }

  private async run(): Promise<void> {
    this.saving = true;
    this.setStatus("saving");
    const startedAt = this.edits;
    try {
      await this.write();
      await new Promise((resolve) => setTimeout(resolve, SAVE_SETTLE_MS));
      this.setStatus("saved");
      setTimeout(() => {
        if (this.status === "saved") this.setStatus("idle");
      }, SAVED_SHOWN_MS);
      if (this.edits === startedAt) this.onClean();
    } catch (error) {
      console.error("[LayoutEngine] Save failed:", error);
      this.setStatus("error");
    } finally {
      this.saving = false;
      if (this.pending) {
        this.pending = false;
        this.schedule();
      }
    }
  }
}
