import {
  closestCenter,
  DndContext,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import { horizontalListSortingStrategy, SortableContext, useSortable } from "@dnd-kit/sortable";
import { ArrowDown, ArrowUp } from "lucide-react";
import type { PointerEvent as ReactPointerEvent } from "react";
import { DRAG_ACTIVATION_PX } from "../../catalogue/products/ReorderBoard";
import type { Translate } from "../../i18n/translation";
import { Checkbox, cn } from "../../ui";
import { useProductWorkspaceStore } from "./useProductWorkspaceStore";
import { columnOf, type ColumnKey } from "./workspaceModel";

/** The width a resize starts from: the stored one, else the default's leading number. */
function startWidth(stored: number | undefined, key: ColumnKey): number {
  return stored ?? (parseInt(columnOf(key)!.width.replace(/^minmax\(/, ""), 10) || 120);
}

function HeaderCell({ columnKey, t }: { columnKey: ColumnKey; t: Translate }) {
  const ws = useProductWorkspaceStore();
  const { sort, columnWidths } = ws.prefs;
  const c = columnOf(columnKey)!;
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({
    id: columnKey,
  });

  const startResize = (event: ReactPointerEvent) => {
    // The handle sits inside the draggable header: the resize must not start a move.
    event.preventDefault();
    event.stopPropagation();
    const start = event.clientX;
    const base = startWidth(columnWidths[columnKey], columnKey);
    const move = (e: PointerEvent) =>
      ws.setColumnWidth(columnKey, base + (e.clientX - start) * (document.dir === "rtl" ? -1 : 1));
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };

  return (
    <div
      ref={setNodeRef}
      data-testid="workspace-header"
      data-column={columnKey}
      style={{
        transform: transform ? `translate3d(${transform.x}px, 0, 0)` : undefined,
        transition,
      }}
      className={cn(
        "relative flex cursor-grab touch-none items-center gap-1",
        c.align === "end" && "justify-end",
        isDragging && "z-10 opacity-70",
      )}
      {...attributes}
      {...listeners}
      // The page's keys (Space, arrows) belong to the rows: headers move by pointer only.
      tabIndex={-1}
      role="columnheader"
    >
      <button
        type="button"
        disabled={!c.sortable}
        onClick={() => ws.setSort(columnKey)}
        className="truncate text-start disabled:cursor-default"
      >
        {t(c.labelKey, c.label)}
      </button>
      {sort.key === columnKey &&
        (sort.direction === "asc" ? (
          <ArrowUp className="size-3" aria-hidden="true" />
        ) : (
          <ArrowDown className="size-3" aria-hidden="true" />
        ))}
      <span
        role="separator"
        aria-label={t("erp.ws.resize_column", "Resize column")}
        onPointerDown={startResize}
        className="absolute -end-1 top-0 h-full w-2 cursor-col-resize"
      />
    </div>
  );
}

/** The grid's header row: select-all, sort by click, move by dragging, resize by the handle. */
export function GridHeader({
  template,
  allSelected,
  anyRendered,
  t,
}: {
  template: string;
  allSelected: boolean;
  anyRendered: boolean;
  t: Translate;
}) {
  const ws = useProductWorkspaceStore();
  const columns = ws.prefs.visibleColumns;
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: DRAG_ACTIVATION_PX } }),
  );
  const movable = columns.filter((key) => key !== "image");
  // Dropped on another header: the dragged column takes that header's place.
  const dropped = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    ws.moveColumn(active.id as ColumnKey, columns.indexOf(over.id as ColumnKey));
  };

  return (
    <div
      className="sticky top-0 z-10 grid min-w-max items-center gap-2 border-b border-border bg-muted px-2 py-2 text-xs font-medium"
      style={{ gridTemplateColumns: template }}
    >
      <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={dropped}>
        <SortableContext items={movable} strategy={horizontalListSortingStrategy}>
          {columns.map((key) =>
            key === "image" ? (
              <Checkbox
                key={key}
                checked={allSelected ? true : anyRendered ? "indeterminate" : false}
                onCheckedChange={() => ws.selectAllMatching()}
                aria-label={t("erp.ws.select_all", "Select all")}
              />
            ) : (
              <HeaderCell key={key} columnKey={key} t={t} />
            ),
          )}
        </SortableContext>
      </DndContext>
    </div>
  );
}
