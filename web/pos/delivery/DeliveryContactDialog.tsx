import { Check } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { isRightToLeft, useTranslation } from "../../i18n/translation";
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
  Input,
  Textarea,
  cn,
} from "../../ui";
import type { ContactResult, GuestContact } from "./delivery";
import {
  CONTACT_STEPS,
  FOCUS_DELAY_MS,
  LOOKUP_DELAY_MS,
  SLIDE_MS,
  contactKeyAction,
  matchingCustomer,
  slideFrom,
  type ContactAction,
  type ContactStep,
} from "./deliveryContact";
import { DeliveryPhoneStep } from "./DeliveryPhoneStep";
import type { PosCustomer } from "../state/usePosStore";

export interface DeliveryContactDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  initial: GuestContact;
  customers: readonly PosCustomer[];
  onComplete(result: ContactResult): void;
}

const reducedMotion = () =>
  typeof window.matchMedia === "function" &&
  window.matchMedia("(prefers-reduced-motion: reduce)").matches;

/** Phone, address and name of a guest the driver delivers to, one step at a time. */
export function DeliveryContactDialog({
  open,
  onOpenChange,
  initial,
  customers,
  onComplete,
}: DeliveryContactDialogProps) {
  const { t, language } = useTranslation();
  const rtl = isRightToLeft(language);
  const [step, setStep] = useState<ContactStep>("phone");
  const [forward, setForward] = useState(true);
  const [contact, setContact] = useState<GuestContact>(initial);
  const [match, setMatch] = useState<PosCustomer | null>(null);
  const stepBox = useRef<HTMLDivElement>(null);
  const phoneField = useRef<HTMLInputElement>(null);
  const addressField = useRef<HTMLTextAreaElement>(null);
  const nameField = useRef<HTMLInputElement>(null);
  const moved = useRef(false);

  useEffect(() => {
    if (!open) return;
    setStep("phone");
    setContact(initial);
    setMatch(null);
    moved.current = false;
  }, [open, initial]);

  useEffect(() => {
    if (!open) return;
    const timer = setTimeout(() => {
      if (step === "phone") phoneField.current?.focus();
      else if (step === "address") addressField.current?.focus();
      else {
        nameField.current?.focus();
        nameField.current?.select();
      }
    }, FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [open, step]);

  useEffect(() => {
    if (!open) return;
    const timer = setTimeout(
      () => setMatch(matchingCustomer(contact.phone, customers)),
      LOOKUP_DELAY_MS,
    );
    return () => clearTimeout(timer);
  }, [open, contact.phone, customers]);

  useLayoutEffect(() => {
    if (!moved.current) return;
    const dx = slideFrom(forward, rtl, reducedMotion());
    if (dx === 0 || typeof stepBox.current?.animate !== "function") return;
    stepBox.current.animate(
      [
        { transform: `translateX(${dx}px)`, opacity: 0 },
        { transform: "translateX(0)", opacity: 1 },
      ],
      { duration: SLIDE_MS, easing: "ease-out" },
    );
  }, [step, forward, rtl]);

  const go = (next: ContactStep) => {
    moved.current = true;
    setForward(CONTACT_STEPS.indexOf(next) > CONTACT_STEPS.indexOf(step));
    setStep(next);
  };
  const finish = (withName: boolean) =>
    onComplete({
      type: "guest",
      draft: {
        ...(withName ? { name: contact.name.trim() } : {}),
        phone: contact.phone,
        address: contact.address,
        notes: contact.notes.trim(),
      },
    });
  const run = (action: ContactAction) => {
    if (action === "to_address") go("address");
    else if (action === "to_name") go("name");
    else if (action === "to_phone") go("phone");
    else if (action === "skip") onComplete({ type: "skip" });
    else if (action === "finish_with_name") finish(true);
    else if (action === "finish_without_name") finish(false);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "Enter") return;
    const target = event.target as HTMLElement;
    if (target.tagName === "BUTTON" || target.tagName === "TEXTAREA") return;
    const action = contactKeyAction(step, "Enter", contact);
    if (!action) return;
    event.preventDefault();
    run(action);
  };
  const edit = (field: keyof GuestContact, value: string) =>
    setContact((c) => ({ ...c, [field]: value }));
  const labels: Record<ContactStep, string> = {
    phone: t("delivery_contact.step_phone", "Phone"),
    address: t("delivery_contact.step_address", "Address"),
    name: t("delivery_contact.step_name", "Name"),
  };
  const at = CONTACT_STEPS.indexOf(step);
  const back = (to: ContactStep) => (
    <Button variant="ghost" onClick={() => go(to)}>
      {t("delivery_contact.back", "Back")}
    </Button>
  );

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        size="sm"
        dir={rtl ? "rtl" : "ltr"}
        data-testid="delivery-contact"
        className="max-w-[448px] max-sm:h-screen max-sm:max-h-none max-sm:w-screen max-sm:max-w-none max-sm:rounded-none"
        onEscapeKeyDown={(event) => {
          event.preventDefault();
          run(contactKeyAction(step, "Escape", contact));
        }}
        onKeyDown={onKeyDown}
      >
        <DialogHeader>
          <DialogTitle>{t("delivery_contact.title", "Delivery contact")}</DialogTitle>
          <DialogDescription className="sr-only">
            {t("delivery_contact.desc", "Phone, address and name for the driver.")}
          </DialogDescription>
        </DialogHeader>
        <ol className="flex items-center gap-2 text-xs">
          {CONTACT_STEPS.map((s, i) => (
            <li
              key={s}
              className={cn(
                "flex flex-1 items-center gap-1 rounded-full px-2 py-1",
                i === at ? "bg-primary text-primary-foreground" : "bg-muted text-muted-foreground",
              )}
            >
              {i < at && <Check className="size-3" aria-hidden="true" />}
              {labels[s]}
            </li>
          ))}
        </ol>
        <div ref={stepBox} className="flex flex-col gap-3" data-step={step}>
          {step === "phone" && (
            <DeliveryPhoneStep
              fieldRef={phoneField}
              label={labels.phone}
              phone={contact.phone}
              onPhone={(phone) => edit("phone", phone)}
              match={match}
              onUseCustomer={(customer) => onComplete({ type: "customer", customer })}
              onSkip={() => run("skip")}
              onContinue={() => go("address")}
            />
          )}
          {step === "address" && (
            <>
              <label className="flex flex-col gap-1 text-sm font-medium">
                <span>
                  {labels.address} <span className="text-destructive">*</span>
                </span>
                <Textarea
                  ref={addressField}
                  rows={3}
                  placeholder={t("delivery_contact.address_ph", "Street, building, apartment…")}
                  value={contact.address}
                  onChange={(e) => edit("address", e.target.value)}
                />
              </label>
              <label className="flex flex-col gap-1 text-sm font-medium">
                <span>
                  {t("delivery_contact.notes_label", "Delivery notes")}{" "}
                  <span className="text-muted-foreground">({t("optional", "optional")})</span>
                </span>
                <Input
                  placeholder={t("delivery_contact.notes_ph", "e.g. 2nd floor, ring twice")}
                  value={contact.notes}
                  onChange={(e) => edit("notes", e.target.value)}
                />
              </label>
              <div className="flex justify-between gap-2">
                {back("phone")}
                <div className="flex gap-2">
                  <Button variant="ghost" onClick={() => go("name")}>
                    {t("delivery_contact.skip", "Skip")}
                  </Button>
                  <Button disabled={!contact.address.trim()} onClick={() => go("name")}>
                    {t("delivery_contact.continue", "Continue")}
                  </Button>
                </div>
              </div>
            </>
          )}
          {step === "name" && (
            <>
              <label className="flex flex-col gap-1 text-sm font-medium">
                <span>
                  {labels.name}{" "}
                  <span className="text-muted-foreground">({t("optional", "optional")})</span>
                </span>
                <Input
                  ref={nameField}
                  placeholder={t("delivery_contact.name_ph", "Customer name")}
                  value={contact.name}
                  onChange={(e) => edit("name", e.target.value)}
                />
              </label>
              <p className="text-xs text-muted-foreground">
                {t("delivery_contact.name_hint", "Helps the driver and appears on the receipt.")}
              </p>
              <div className="flex justify-between gap-2">
                {back("address")}
                <div className="flex gap-2">
                  <Button variant="ghost" onClick={() => finish(false)}>
                    {t("delivery_contact.skip", "Skip")}
                  </Button>
                  <Button onClick={() => finish(true)} data-testid="delivery-contact-finish">
                    {t("delivery_contact.finish", "Finish")}
                  </Button>
                </div>
              </div>
            </>
          )}
        </div>
      </DialogContent>
    </Dialog>
  );
}
