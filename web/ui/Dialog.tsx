import * as DialogPrimitive from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { useLayoutEffect, useState, type ComponentProps, type ReactNode } from "react";
import { useTranslation } from "../i18n/translation";
import { cn } from "./cn";
import { focusRing } from "./focus";

/** Radix dialog: `open` and `onOpenChange` on Dialog; Escape and a click outside close it. */
export const Dialog = DialogPrimitive.Root;
export const DialogTrigger = DialogPrimitive.Trigger;
export const DialogClose = DialogPrimitive.Close;

const overlayClass = "fixed inset-0 z-overlay animate-fade-in bg-black/50";

export function DialogOverlay({
  className,
  ...props
}: ComponentProps<typeof DialogPrimitive.Overlay>) {
  return <DialogPrimitive.Overlay className={cn(overlayClass, className)} {...props} />;
}

/** The close button in a dialog's or sheet's top corner (the end side). */
export function CloseCorner() {
  const { t } = useTranslation();
  return (
    <DialogPrimitive.Close
      aria-label={t("common.close", "Close")}
      className={cn(
        "absolute end-3 top-3 rounded-md p-1.5 text-muted-foreground hover:bg-accent hover:text-foreground",
        focusRing,
      )}
    >
      <X className="size-4" aria-hidden="true" />
    </DialogPrimitive.Close>
  );
}

const widths = { sm: "max-w-sm", md: "max-w-lg", lg: "max-w-2xl", xl: "max-w-4xl" } as const;

export type ModalPanelProps = ComponentProps<typeof DialogPrimitive.Content> & {
  /** Leaves out the corner close button (the panel must then offer its own way out). */
  hideClose?: boolean;
  /**
   * False where the page behind never scrolls (the till fills the window): the lock restyles
   * the whole page at every opening, through a variable it sets on the body.
   */
  scrollLock?: boolean;
  /**
   * True where the panel is large and takes its focus itself once drawn: it mounts hidden and
   * shows itself before anything is drawn, so the library's check of the fresh panel's
   * animation, a read of its style, styles nothing new inside the opening's task and the frame
   * styles the panel once. Hidden, nothing in it can take the focus.
   */
  styleInFrame?: boolean;
};

export type DialogContentProps = ModalPanelProps & {
  size?: keyof typeof widths;
  /** While true, neither Escape nor a press outside closes the panel (its write is under way). */
  held?: boolean;
};

// Runs in the commit that mounts it, before its panel's own mount checks; an update asked for
// there is drawn in the same task, in a commit of its own.
function OnMount({ run }: { run: () => void }) {
  useLayoutEffect(run, []);
  return null;
}

/** Portal, dimmed page and the panel with its close corner: the frame of dialogs and sheets. */
export function ModalPanel({
  hideClose = false,
  scrollLock = true,
  styleInFrame = false,
  className,
  style,
  children,
  ...props
}: ModalPanelProps) {
  const [shown, setShown] = useState(!styleInFrame);
  const hidden = shown ? undefined : { display: "none" };
  return (
    <DialogPrimitive.Portal>
      {/* A press on the dimmed page still closes the panel: it is outside the panel's layer. The
          page behind takes no pointer while the panel is open; the dimming takes them, as
          the library's own overlay does. */}
      {scrollLock ? (
        <DialogOverlay style={hidden} />
      ) : (
        <div className={overlayClass} style={{ pointerEvents: "auto", ...hidden }} />
      )}
      <DialogPrimitive.Content
        className={cn(
          "fixed z-overlay flex flex-col gap-4 overflow-y-auto bg-card text-card-foreground shadow-lg focus:outline-none",
          className,
        )}
        style={{ ...style, ...hidden }}
        {...props}
      >
        {children}
        {hideClose ? null : <CloseCorner />}
        {shown ? null : <OnMount run={() => setShown(true)} />}
      </DialogPrimitive.Content>
    </DialogPrimitive.Portal>
  );
}

/**
 * The centred panel, over a dimmed page. Give it a DialogTitle; without a DialogDescription pass
 * `aria-describedby={undefined}`.
 */
export function DialogContent({
  size = "md",
  held = false,
  className,
  onEscapeKeyDown,
  onInteractOutside,
  ...props
}: DialogContentProps) {
  return (
    <ModalPanel
      className={cn(
        "left-1/2 top-1/2 max-h-[90vh] w-[calc(100%-2rem)] -translate-x-1/2 -translate-y-1/2 animate-zoom-in rounded-xl border p-6",
        widths[size],
        className,
      )}
      onEscapeKeyDown={(e) => {
        if (held) e.preventDefault();
        onEscapeKeyDown?.(e);
      }}
      onInteractOutside={(e) => {
        if (held) e.preventDefault();
        onInteractOutside?.(e);
      }}
      {...props}
    />
  );
}

export function DialogHeader({ className, ...props }: ComponentProps<"div">) {
  return <div className={cn("flex flex-col gap-1.5 pe-8 text-start", className)} {...props} />;
}

/** The buttons' row: stacked on narrow screens, at the end side otherwise. */
export function DialogFooter({ className, ...props }: ComponentProps<"div">) {
  return (
    <div
      className={cn("flex flex-col-reverse gap-2 sm:flex-row sm:justify-end", className)}
      {...props}
    />
  );
}

export function DialogTitle({ className, ...props }: ComponentProps<typeof DialogPrimitive.Title>) {
  return (
    <DialogPrimitive.Title
      className={cn("flex items-center gap-2 text-lg font-semibold leading-tight", className)}
      {...props}
    />
  );
}

export function DialogDescription({
  className,
  ...props
}: ComponentProps<typeof DialogPrimitive.Description>) {
  return (
    <DialogPrimitive.Description
      className={cn("text-sm text-muted-foreground", className)}
      {...props}
    />
  );
}

export type FormDialogProps = Omit<DialogContentProps, "title"> & {
  /** Shown unless false [true]: most dialogs are drawn only while their draft exists. */
  open?: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  /** The buttons' row; none when left out. */
  footer?: ReactNode;
};

/**
 * The frame most dialogs share: the title with its description above the body, the buttons'
 * row below. Without a description the panel is described by nothing.
 */
export function FormDialog({
  open = true,
  onOpenChange,
  title,
  description,
  footer,
  children,
  ...content
}: FormDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent {...(description ? {} : { "aria-describedby": undefined })} {...content}>
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          {description ? <DialogDescription>{description}</DialogDescription> : null}
        </DialogHeader>
        {children}
        {footer ? <DialogFooter>{footer}</DialogFooter> : null}
      </DialogContent>
    </Dialog>
  );
}

export type NoticeDialogProps = Omit<DialogContentProps, "title" | "hideClose" | "held"> & {
  open?: boolean;
  title: ReactNode;
  description: ReactNode;
  /** The buttons' row: the only way out. */
  footer: ReactNode;
};

/**
 * A notice the user must answer: no close corner, and neither Escape nor a press outside closes
 * it, so the header needs no room for the corner.
 */
export function NoticeDialog({
  open = true,
  title,
  description,
  footer,
  children,
  ...content
}: NoticeDialogProps) {
  return (
    <Dialog open={open}>
      <DialogContent hideClose held {...content}>
        <DialogHeader className="pe-0">
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        {children}
        <DialogFooter>{footer}</DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
