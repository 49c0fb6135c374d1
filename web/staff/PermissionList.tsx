import { useVirtualizer } from "@tanstack/react-virtual";
import { useRef, type ReactNode } from "react";
import type { Permission } from "../shell/access/catalogue";
import { useTranslation } from "../i18n/translation";
import { moduleLabel } from "./PermissionRow";

export type PermissionGroup = {
  module: { id: string; label: string };
  /** Drawn at the end of the module's heading: counts, a select-all. */
  aside?: ReactNode;
  permissions: readonly Permission[];
};

type Entry =
  { kind: "module"; group: PermissionGroup } | { kind: "permission"; permission: Permission };

const MODULE_HEIGHT = 40;
const ROW_HEIGHT = 56;

/**
 * The catalogue's permissions under their modules' headings, in a scrolling box that draws only
 * the rows in view: the catalogue holds well over a hundred of them.
 */
export function PermissionList({
  groups,
  row,
}: {
  groups: readonly PermissionGroup[];
  row: (permission: Permission) => ReactNode;
}) {
  const { t } = useTranslation();
  const scrollRef = useRef<HTMLDivElement>(null);
  const entries: Entry[] = groups.flatMap((group) => [
    { kind: "module" as const, group },
    ...group.permissions.map((permission) => ({ kind: "permission" as const, permission })),
  ]);
  const virtualizer = useVirtualizer({
    count: entries.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => (entries[index].kind === "module" ? MODULE_HEIGHT : ROW_HEIGHT),
    getItemKey: (index) => {
      const entry = entries[index];
      return entry.kind === "module" ? `module:${entry.group.module.id}` : entry.permission.id;
    },
    overscan: 8,
  });
  const items = virtualizer.getVirtualItems();
  const padTop = items.length > 0 ? items[0].start : 0;
  const padBottom = items.length > 0 ? virtualizer.getTotalSize() - items[items.length - 1].end : 0;

  // A height from the rows, not a max-height alone: the box needs room before any row is drawn.
  return (
    <div
      ref={scrollRef}
      className="-mx-1 overflow-y-auto rounded-lg border px-1"
      style={{ height: `min(${virtualizer.getTotalSize() + 2}px, 45vh)` }}
    >
      <div style={{ paddingTop: padTop, paddingBottom: padBottom }}>
        {items.map((item) => {
          const entry = entries[item.index];
          return (
            <div
              key={item.key}
              data-index={item.index}
              ref={virtualizer.measureElement}
              className={entry.kind === "module" ? "pt-1" : undefined}
            >
              {entry.kind === "module" ? (
                <div
                  className="flex min-h-10 items-center justify-between gap-3 rounded-md bg-muted px-3"
                  data-module={entry.group.module.id}
                >
                  <strong className="text-sm font-semibold">
                    {moduleLabel(t, entry.group.module.id, entry.group.module.label)}
                  </strong>
                  {entry.group.aside ? (
                    <div className="flex items-center gap-3">{entry.group.aside}</div>
                  ) : null}
                </div>
              ) : (
                <div className="px-3">{row(entry.permission)}</div>
              )}
            </div>
          );
        })}
      </div>
    </div>
  );
}
