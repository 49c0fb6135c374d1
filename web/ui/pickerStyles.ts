/** The floating panel of pickers and popovers. */
export const popoverPanel =
  "z-overlay rounded-lg border bg-popover text-popover-foreground shadow-lg outline-none animate-fade-in";

export const spinning = "animate-spin";

/** A small pressable choice inside a picker (a preset, an hour). */
export const chip =
  "rounded-md border bg-background px-2.5 py-1.5 text-start text-sm hover:bg-accent data-[active=true]:border-brand data-[active=true]:bg-brand-soft data-[active=true]:text-brand";
