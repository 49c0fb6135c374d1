import { ArrowBigUp, CornerDownLeft, Delete, Globe, X } from "lucide-react";
import { useState, type ReactNode } from "react";
import { useTranslation } from "../../i18n/translation";
import { cn } from "../../ui";
import {
  INITIAL_KEYBOARD,
  KEYBOARD_LANGUAGE_NAMES,
  KEYBOARD_LAYOUTS,
  keyWidth,
  layerOf,
  pressKeyboardKey,
} from "./posKeyboard";

export interface PosKeyboardProps {
  value: string;
  onChange(text: string): void;
  onSubmit(): void;
  onClose(): void;
  targetLabel?: string;
  hideHeader?: boolean;
}

/** Text entry for touch terminals; keys act on pointer-down so the focus stays where it is. */
export function PosKeyboard(props: PosKeyboardProps) {
  const { value, onChange, onSubmit, onClose, targetLabel, hideHeader = false } = props;
  const { t } = useTranslation();
  const [state, setState] = useState(INITIAL_KEYBOARD);
  const press = (key: string) => {
    const next = pressKeyboardKey(state, value, key);
    setState(next.state);
    if (next.text !== value) onChange(next.text);
    if (next.submit) onSubmit();
  };
  const label = (key: string): ReactNode => {
    switch (key) {
      case "SHIFT":
        return (
          <ArrowBigUp className={cn("size-5", state.shift && "fill-current")} aria-label="Shift" />
        );
      case "BACKSPACE":
        return <Delete className="size-5" aria-label={t("common.backspace", "Backspace")} />;
      case "ENTER":
        return <CornerDownLeft className="size-5" aria-label="Enter" />;
      case "SPACE":
        return "";
      case "LANG":
        return (
          <span className="flex items-center gap-1 text-xs">
            <Globe className="size-4" aria-hidden="true" />
            {KEYBOARD_LANGUAGE_NAMES[state.language]}
          </span>
        );
      default:
        return key;
    }
  };
  return (
    <div className="flex flex-col gap-2" data-testid="pos-keyboard">
      {!hideHeader && (
        <div className="flex items-start gap-2 rounded-lg border border-border p-2">
          <div className="flex min-w-0 flex-1 flex-col">
            <span className="text-xs text-muted-foreground">
              {targetLabel || t("pos.message.title", "Message")}
            </span>
            <span className="min-h-6 break-words">
              {value || (
                <span className="text-muted-foreground">
                  {t("pos.message.placeholder", "Type your message or instructions here...")}
                </span>
              )}
              <span className="animate-pulse">|</span>
            </span>
          </div>
          <button
            type="button"
            aria-label={t("common.close", "Close")}
            onPointerDown={(e) => {
              e.preventDefault();
              onClose();
            }}
          >
            <X className="size-5" aria-hidden="true" />
          </button>
        </div>
      )}
      <div className="flex flex-col gap-1.5" dir={state.language === "ar" ? "rtl" : "ltr"}>
        {KEYBOARD_LAYOUTS[state.language][layerOf(state)].map((row, index) => (
          <div key={index} className="flex gap-1.5">
            {row.map((key, at) => (
              <button
                key={`${key}-${at}`}
                type="button"
                data-key={key}
                style={{ flexGrow: keyWidth(key), flexBasis: 0 }}
                onPointerDown={(e) => {
                  e.preventDefault();
                  press(key);
                }}
                className={cn(
                  "flex h-20 min-w-0 items-center justify-center rounded-lg border border-border bg-card text-xl font-medium shadow-sm active:bg-accent",
                  key.length > 2 && "bg-muted text-sm",
                )}
              >
                {label(key)}
              </button>
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}
