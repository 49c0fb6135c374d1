import { Plus, X } from "lucide-react";
import { useId, type KeyboardEvent, type ReactNode } from "react";
import { Badge, Button, Input, Label, NumberInput } from "../../ui";

/** Enter in a field of an entry row adds it, as its button does. */
export const onEnter = (add: () => void) => (e: KeyboardEvent) => {
  if (e.key !== "Enter") return;
  e.preventDefault();
  add();
};

/** A list of chips, each with its remove button. */
export function Chips({
  items,
  onRemove,
  removeLabel,
}: {
  items: { key: string; label: ReactNode }[];
  onRemove: (index: number) => void;
  removeLabel: string;
}) {
  if (items.length === 0) return null;
  return (
    <div className="flex flex-wrap gap-2">
      {items.map((item, index) => (
        <Badge key={item.key} variant="secondary" className="gap-1 py-1 pe-1">
          {item.label}
          <button
            type="button"
            aria-label={removeLabel}
            className="rounded-full p-0.5 hover:bg-accent"
            onClick={() => onRemove(index)}
          >
            <X className="size-3" aria-hidden="true" />
          </button>
        </Badge>
      ))}
    </div>
  );
}

/** Name and price fields with an add button: the variants' and the add-ons' row. */
export function OptionEntry({
  label,
  testId,
  name,
  price,
  namePlaceholder,
  pricePlaceholder,
  onName,
  onPrice,
  onAdd,
  addLabel,
  children,
}: {
  label: string;
  testId: string;
  name: string;
  price: number | null;
  namePlaceholder: string;
  pricePlaceholder: string;
  onName: (name: string) => void;
  onPrice: (price: number | null) => void;
  onAdd: () => void;
  addLabel: string;
  children: ReactNode;
}) {
  const id = useId();
  return (
    <div className="flex flex-col gap-2">
      <Label htmlFor={id}>{label}</Label>
      <div className="flex gap-2">
        <Input
          id={id}
          data-testid={`${testId}-name`}
          className="flex-1"
          value={name}
          placeholder={namePlaceholder}
          onChange={(e) => onName(e.target.value)}
          onKeyDown={onEnter(onAdd)}
        />
        <NumberInput
          data-testid={`${testId}-price`}
          className="w-28"
          value={price}
          placeholder={pricePlaceholder}
          onValueChange={onPrice}
          onKeyDown={onEnter(onAdd)}
        />
        <Button variant="outline" size="icon" aria-label={addLabel} onClick={onAdd}>
          <Plus aria-hidden="true" />
        </Button>
      </div>
      {children}
    </div>
  );
}
