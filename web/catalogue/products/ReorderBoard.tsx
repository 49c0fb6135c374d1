import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import {
  arrayMove,
  rectSortingStrategy,
  SortableContext,
  sortableKeyboardCoordinates,
  useSortable,
  verticalListSortingStrategy,
} from "@dnd-kit/sortable";
import { GripVertical, Save, Undo2 } from "lucide-react";
import type { ReactNode } from "react";
import type { Translate } from "../../i18n/translation";
import { Button, Card, cn } from "../../ui";

/** A drag starts only after this much movement, so a tap on a card is not a move. */
export const DRAG_ACTIVATION_PX = 8;

/** The order after dropping the card `from` on the place of `to`; the cards between shift by one. */
export function movedOrder(ids: readonly string[], from: string, to: string): string[] {
  const a = ids.indexOf(from);
  const b = ids.indexOf(to);
  if (a < 0 || b < 0 || a === b) return [...ids];
  return arrayMove([...ids], a, b);
}

function SortableCard({ id, children }: { id: string; children: ReactNode }) {
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({
    id,
  });
  return (
    <Card
      ref={setNodeRef}
      data-testid="reorder-card"
      data-id={id}
      style={{
        // Translation only: cards of different heights are not stretched while they move.
        transform: transform ? `translate3d(${transform.x}px, ${transform.y}px, 0)` : undefined,
        transition,
      }}
      className={cn(
        "flex cursor-grab touch-none items-center gap-3 p-3",
        isDragging && "z-10 opacity-80 shadow-lg",
      )}
      {...attributes}
      {...listeners}
    >
      <GripVertical className="size-4 shrink-0 text-muted-foreground" aria-hidden="true" />
      {children}
    </Card>
  );
}

/** The board of draggable cards: pointer or keyboard (Space picks up, arrows move, Space drops). */
export function ReorderBoard({
  ids,
  onOrder,
  renderCard,
  columns,
  unsaved,
  saving,
  onUndo,
  onSave,
  t,
}: {
  ids: readonly string[];
  onOrder: (ids: string[]) => void;
  renderCard: (id: string) => ReactNode;
  /** "grid": 1, 2 or 3 columns by width; "list": one column. */
  columns: "grid" | "list";
  unsaved: boolean;
  saving: boolean;
  onUndo: () => void;
  onSave: () => void;
  t: Translate;
}) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: DRAG_ACTIVATION_PX } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const dropped = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    onOrder(movedOrder(ids, String(active.id), String(over.id)));
  };
  return (
    <div className="flex flex-col gap-3" data-testid="reorder-board">
      <div className="flex items-center justify-end gap-2">
        <Button
          variant="outline"
          data-testid="reorder-undo"
          disabled={!unsaved || saving}
          onClick={onUndo}
        >
          <Undo2 aria-hidden="true" />
          {t("products.undo", "Undo")}
        </Button>
        <Button
          data-testid="reorder-save"
          disabled={!unsaved || saving}
          loading={saving}
          onClick={onSave}
        >
          <Save aria-hidden="true" />
          {t("common.save", "Save")}
        </Button>
      </div>
      <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={dropped}>
        <SortableContext
          items={[...ids]}
          strategy={columns === "grid" ? rectSortingStrategy : verticalListSortingStrategy}
        >
          <div
            className={cn(
              "grid gap-3",
              columns === "grid" ? "grid-cols-1 sm:grid-cols-2 lg:grid-cols-3" : "grid-cols-1",
            )}
          >
            {ids.map((id) => (
              <SortableCard key={id} id={id}>
                {renderCard(id)}
              </SortableCard>
            ))}
          </div>
        </SortableContext>
      </DndContext>
    </div>
  );
}
