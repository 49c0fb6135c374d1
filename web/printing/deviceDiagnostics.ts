// The status and the bounded diagnostic log that each device manager keeps for the settings
// screens; every entry is also a console line with the manager's prefix.
import type { DeviceLogEntry, DeviceLogLevel } from "../settings/deviceManagers";

export class DeviceLog {
  private entries: DeviceLogEntry[] = [];

  constructor(
    private readonly consoleLine: (level: string, message: string) => string,
    private readonly max: number,
  ) {}

  add(level: DeviceLogLevel, message: string): void {
    this.entries.unshift({ timestamp: new Date().toISOString(), level, message });
    if (this.entries.length > this.max) this.entries.length = this.max;
    const line = this.consoleLine(level.toUpperCase(), message);
    if (level === "error") console.error(line);
    else if (level === "warn") console.warn(line);
    else console.log(line);
  }

  list(): DeviceLogEntry[] {
    return [...this.entries];
  }

  clear(): void {
    this.entries = [];
  }
}

export class DeviceStatus<Status> {
  private listeners = new Set<(status: Status) => void>();

  constructor(private current: Status) {}

  get(): Status {
    return this.current;
  }

  /** False when the status was already `next`: nobody is told of a non-change. */
  set(next: Status): boolean {
    if (next === this.current) return false;
    this.current = next;
    for (const listener of [...this.listeners]) listener(next);
    return true;
  }

  subscribe(listener: (status: Status) => void): () => void {
    this.listeners.add(listener);
    listener(this.current);
    return () => {
      this.listeners.delete(listener);
    };
  }
}
