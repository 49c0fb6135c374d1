import { Check, X } from "lucide-react";
import { useEffect, useRef } from "react";
import { useCurrency } from "../../format";
import type { Translate } from "../../i18n/translation";
import { Button, Input } from "../../ui";

/** A supplement's price: a button that opens the in-place editor when the right holds. */
export function InlinePrice({
  price,
  editing,
  text,
  onText,
  onStart,
  onSave,
  onCancel,
  showCancel,
  t,
}: {
  price: number;
  editing: boolean;
  text: string;
  onText: (text: string) => void;
  /** Absent without the right to edit. */
  onStart?: () => void;
  onSave: () => void;
  onCancel: () => void;
  showCancel: boolean;
  t: Translate;
}) {
  const { fmt } = useCurrency();
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (editing) input.current?.select();
  }, [editing]);
  if (!editing)
    return onStart ? (
      <button
        type="button"
        data-testid="supplement-price-cell"
        className="font-medium hover:underline"
        onClick={onStart}
      >
        {fmt(price)}
      </button>
    ) : (
      <span className="font-medium">{fmt(price)}</span>
    );
  return (
    <span className="flex items-center gap-1">
      <Input
        ref={input}
        data-testid="supplement-price-inline"
        size="sm"
        inputMode="decimal"
        className="w-24"
        value={text}
        autoFocus
        onChange={(e) => onText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") onSave();
          if (e.key === "Escape") onCancel();
        }}
      />
      <Button
        variant="ghost"
        size="icon"
        aria-label={t("supplements.save_supplement", "Save Supplement")}
        onClick={onSave}
      >
        <Check aria-hidden="true" />
      </Button>
      {showCancel ? (
        <Button
          variant="ghost"
          size="icon"
          aria-label={t("supplements.cancel", "Cancel")}
          onClick={onCancel}
        >
          <X aria-hidden="true" />
        </Button>
      ) : null}
    </span>
  );
}
