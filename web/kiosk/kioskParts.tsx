import { ChevronLeft } from "lucide-react";
import {
  Children,
  useLayoutEffect,
  useMemo,
  useRef,
  type ButtonHTMLAttributes,
  type ReactNode,
} from "react";
import { cn } from "../ui";
import { useSettingsStore } from "../settings/useSettingsStore";

/** The font size that fits a text of `textWidth` into `boxWidth`, as a percentage. */
export function fitPercent(boxWidth: number, textWidth: number): string | null {
  if (!(boxWidth > 0) || !(textWidth > 0) || textWidth <= boxWidth) return null;
  const scale = Math.max(0.55, (boxWidth / textWidth) * 0.98);
  return `${Math.round(scale * 1000) / 10}%`;
}

/** One line that never wraps and shrinks to fit its box. */
export function FitText({ children, className }: { children: ReactNode; className?: string }) {
  const ref = useRef<HTMLSpanElement>(null);
  // Measured when the text changes and when the box resizes, not at every render of the
  // screen: a forced layout per label per cart change costs frames on a large menu.
  const text = typeof children === "string" || typeof children === "number" ? children : null;
  useLayoutEffect(() => {
    const el = ref.current;
    const box = el?.parentElement;
    if (!el || !box) return;
    const fit = () => {
      // Only a size set before is taken off: writing the style when there is none would
      // have the reads below lay the page out again.
      if (el.style.fontSize) el.style.fontSize = "";
      const size = fitPercent(box.clientWidth, el.scrollWidth);
      if (size) el.style.fontSize = size;
    };
    if (typeof ResizeObserver === "undefined") return fit();
    // The watcher's first report comes once the frame is laid out, before it is painted: the
    // text is measured then, where reading its width costs nothing, not in the commit, where
    // it would lay out a screen just put in.
    const watcher = new ResizeObserver(fit);
    watcher.observe(box);
    return () => watcher.disconnect();
  }, [text]);
  return (
    <span ref={ref} className={cn("inline-block max-w-full whitespace-nowrap", className)}>
      {children}
    </span>
  );
}

type KioskButtonVariant = "primary" | "secondary" | "black";

/** A large guest button; its texts shrink to fit. */
export function KioskButton({
  variant = "primary",
  className,
  children,
  ...rest
}: ButtonHTMLAttributes<HTMLButtonElement> & { variant?: KioskButtonVariant }) {
  const parts: ReactNode[] = [];
  let text = "";
  const flush = () => {
    if (text.trim()) parts.push(<FitText key={`t${parts.length}`}>{text}</FitText>);
    text = "";
  };
  Children.forEach(children, (child) => {
    if (typeof child === "string" || typeof child === "number") text += String(child);
    else {
      flush();
      if (child !== null && child !== undefined && child !== false) parts.push(child);
    }
  });
  flush();
  return (
    <button
      type="button"
      className={cn("kiosk-button", `kiosk-button-${variant}`, className)}
      {...rest}
    >
      {parts}
    </button>
  );
}

export function KioskBackButton({ onClick, label }: { onClick(): void; label: string }) {
  return (
    <button type="button" className="kiosk-back" onClick={onClick} aria-label={label}>
      <ChevronLeft className="h-8 w-8 rtl:rotate-180" />
    </button>
  );
}

/** How the terminal writes money: its symbol, on which side, and whether a space parts them. */
export interface KioskCurrency {
  symbol: string;
  before: boolean;
  space: boolean;
}

export function useKioskCurrency(): KioskCurrency {
  const symbol = useSettingsStore((s) => s.currencySymbol) || "$";
  const before = useSettingsStore((s) => s.currencyPosition) === "before";
  const space = useSettingsStore((s) => s.currencySpace) === true;
  return useMemo(() => ({ symbol, before, space }), [symbol, before, space]);
}

/** An amount with two decimals and the given currency's symbol, smaller and lighter. */
export function KioskAmount({
  amount,
  currency,
  showSymbol = true,
  className,
}: {
  amount: unknown;
  currency: KioskCurrency;
  showSymbol?: boolean;
  className?: string;
}) {
  const value = typeof amount === "number" && Number.isFinite(amount) ? amount : NaN;
  const text = Number.isNaN(value) ? "0.00" : value.toFixed(2);
  const mark = showSymbol ? <span className="kiosk-price-symbol">{currency.symbol}</span> : null;
  const gap = showSymbol && currency.space ? " " : "";
  return (
    <span className={cn("whitespace-nowrap", className)} dir="ltr">
      {currency.before ? (
        <>
          {mark}
          {gap}
          {text}
        </>
      ) : (
        <>
          {text}
          {gap}
          {mark}
        </>
      )}
    </span>
  );
}

/** `KioskAmount` in the terminal's currency; a list of many prices reads the currency once. */
export function KioskPrice(props: { amount: unknown; showSymbol?: boolean; className?: string }) {
  return <KioskAmount {...props} currency={useKioskCurrency()} />;
}

export const START_BRAND = "#FF6B35";
export const MENU_BRAND = "#025cca";

/** The kiosk's brand colour, or the screen's own fallback when none is set. */
export function useBrand(fallback: string): string {
  const brand = useSettingsStore((s) => s.kiosk?.brandColor);
  return typeof brand === "string" && brand ? brand : fallback;
}
