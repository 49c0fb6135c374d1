import * as ScrollPrimitive from "@radix-ui/react-scroll-area";
import type { ReactNode, Ref } from "react";
import { cn } from "./cn";

function Bar({ orientation }: { orientation: "vertical" | "horizontal" }) {
  return (
    <ScrollPrimitive.Scrollbar
      orientation={orientation}
      className={cn(
        "flex touch-none select-none p-0.5",
        orientation === "vertical" ? "h-full w-2.5" : "h-2.5 flex-col",
      )}
    >
      <ScrollPrimitive.Thumb className="relative flex-1 rounded-full bg-border" />
    </ScrollPrimitive.Scrollbar>
  );
}

/**
 * A scrolling box with thin bars that sit on the end side in either direction. Its size comes
 * from `className` (a height or max-height); `viewportRef` is the element that scrolls.
 */
export function ScrollArea({
  className,
  children,
  horizontal = false,
  viewportRef,
}: {
  className?: string;
  children: ReactNode;
  horizontal?: boolean;
  viewportRef?: Ref<HTMLDivElement>;
}) {
  return (
    <ScrollPrimitive.Root className={cn("relative overflow-hidden", className)}>
      <ScrollPrimitive.Viewport ref={viewportRef} className="size-full rounded-[inherit]">
        {children}
      </ScrollPrimitive.Viewport>
      <Bar orientation="vertical" />
      {horizontal ? <Bar orientation="horizontal" /> : null}
      <ScrollPrimitive.Corner />
    </ScrollPrimitive.Root>
  );
}
