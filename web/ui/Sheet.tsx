import * as DialogPrimitive from "@radix-ui/react-dialog";
import { cn } from "./cn";
import { ModalPanel, type ModalPanelProps } from "./Dialog";

/** A side panel: a dialog anchored to one edge. Use DialogTitle and friends inside. */
export const Sheet = DialogPrimitive.Root;
export const SheetTrigger = DialogPrimitive.Trigger;
export const SheetClose = DialogPrimitive.Close;

// "start" and "end" follow the writing direction: "end" is the right edge in English, the left in Arabic.
const sides = {
  start: "inset-y-0 start-0 h-full w-[min(26rem,90vw)] border-e",
  end: "inset-y-0 end-0 h-full w-[min(26rem,90vw)] border-s",
  top: "inset-x-0 top-0 max-h-[85vh] border-b",
  bottom: "inset-x-0 bottom-0 max-h-[85vh] border-t pb-[calc(1.5rem+var(--safe-area-bottom,0px))]",
  // The whole window, for a narrow screen's task of its own.
  full: "inset-0 h-full w-full pb-[calc(1.5rem+var(--safe-area-bottom,0px))]",
} as const;

export type SheetContentProps = ModalPanelProps & { side?: keyof typeof sides };

export function SheetContent({ side = "end", className, ...props }: SheetContentProps) {
  return <ModalPanel className={cn("animate-fade-in p-6", sides[side], className)} {...props} />;
}
