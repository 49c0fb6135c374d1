import { X } from "lucide-react";
import { useEffect, useState } from "react";
import { useIsMobile } from "../../shell/header/useIsMobile";
import { useTranslation } from "../../i18n/translation";
import { Button, Dialog, DialogContent, DialogTitle, Textarea } from "../../ui";
import { PosKeyboard } from "../core/PosKeyboard";
import { usePosStore } from "../state/usePosStore";

export interface MessageModalProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  initialValue?: string;
  onSave(text: string): void;
  title?: string;
}

/** A free-text message for the kitchen. Every way of closing keeps what was typed. */
export function MessageModal(props: MessageModalProps) {
  const { open, onOpenChange, initialValue = "", onSave, title } = props;
  const { t } = useTranslation();
  const narrow = useIsMobile();
  const kiosk = usePosStore((s) => s.sourceType === "KIOSK");
  const [text, setText] = useState(initialValue);
  useEffect(() => {
    if (open) setText(initialValue);
  }, [open, initialValue]);

  const heading = title || t("pos.message.title", "Message");
  const close = () => {
    onSave(text);
    onOpenChange(false);
  };
  const save = (
    <Button data-testid="message-save" onClick={close}>
      {t("save_changes", "Save Changes")}
    </Button>
  );
  return (
    <Dialog open={open} onOpenChange={(next) => (next ? onOpenChange(true) : close())}>
      <DialogContent
        hideClose
        data-testid="message-modal"
        aria-describedby={undefined}
        className="max-w-[400px] md:max-w-[1080px]"
      >
        <div className="flex items-center gap-2">
          <DialogTitle className="min-w-0 flex-1 truncate">{heading}</DialogTitle>
          {save}
          <Button
            size="icon"
            variant="ghost"
            aria-label={t("common.close", "Close")}
            onClick={close}
          >
            <X className="size-4" aria-hidden="true" />
          </Button>
        </div>
        {narrow && !kiosk ? (
          <>
            <Textarea
              autoFocus
              rows={5}
              value={text}
              placeholder={t(
                "pos.message.placeholder",
                "Type your message or instructions here...",
              )}
              onChange={(e) => setText(e.target.value)}
            />
            <Button className="w-full" onClick={close}>
              {t("save_changes", "Save Changes")}
            </Button>
          </>
        ) : (
          <>
            <div
              data-testid="message-text"
              className="min-h-12 rounded-lg border border-border p-3 text-lg break-words"
            >
              {text || (
                <span className="text-muted-foreground">
                  {t("pos.message.placeholder", "Type your message or instructions here...")}
                </span>
              )}
            </div>
            <PosKeyboard
              value={text}
              onChange={setText}
              onSubmit={close}
              onClose={close}
              targetLabel={heading}
              hideHeader
            />
          </>
        )}
      </DialogContent>
    </Dialog>
  );
}
