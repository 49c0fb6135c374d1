import { Delete } from "lucide-react";
import type { RefObject } from "react";
import { useTranslation } from "../../i18n/translation";
import { Button, Input, cn } from "../../ui";
import { phoneStatus, phoneValid, pressPhoneKey, typedPhone } from "./deliveryContact";
import { formatCustomerAddress } from "../state/guestContact";
import type { PosCustomer } from "../state/usePosStore";

const KEYPAD = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "0", "delete"];

/**
 * The contact's first step: a phone typed on the keypad (the system keyboard stays away), what
 * it looks like, and the customer it already belongs to.
 */
export function DeliveryPhoneStep({
  fieldRef,
  label,
  phone,
  onPhone,
  match,
  onUseCustomer,
  onSkip,
  onContinue,
}: {
  fieldRef: RefObject<HTMLInputElement | null>;
  label: string;
  phone: string;
  onPhone(phone: string): void;
  match: PosCustomer | null;
  onUseCustomer(customer: PosCustomer): void;
  onSkip(): void;
  onContinue(): void;
}) {
  const { t } = useTranslation();
  const status = phoneStatus(phone);
  const statusText = {
    hint: t("delivery_contact.phone_hint", "Enter the customer's phone"),
    valid: t("delivery_contact.phone_valid", "Valid phone number"),
    too_short: t("delivery_contact.phone_too_short", "Phone number is too short"),
  }[status];
  const matchName = match ? match.name || String(match.phone ?? "") : "";
  return (
    <>
      <Input
        ref={fieldRef}
        inputMode="none"
        dir="ltr"
        size="lg"
        aria-label={label}
        placeholder={t("delivery_contact.phone_ph", "Phone number")}
        value={phone}
        onChange={(e) => onPhone(typedPhone(e.target.value))}
        data-testid="delivery-contact-phone"
      />
      <p
        className={cn(
          "text-sm",
          status === "valid" ? "text-success" : "text-muted-foreground",
          status === "too_short" && "text-warning",
        )}
      >
        {statusText}
      </p>
      {match && (
        <div className="flex flex-col gap-1 rounded-lg border border-border p-3 text-sm">
          <span className="text-xs text-muted-foreground">
            {t("delivery_contact.existing_customer", "Existing customer")}
          </span>
          <span className="font-semibold">{matchName}</span>
          <span className="text-muted-foreground">{formatCustomerAddress(match.address)}</span>
          <Button
            size="sm"
            onClick={() => onUseCustomer(match)}
            data-testid="delivery-contact-use-customer"
          >
            {t("delivery_contact.use_customer", "Use {{name}}", { name: matchName })}
          </Button>
        </div>
      )}
      <div className="grid grid-cols-3 gap-2" dir="ltr">
        {KEYPAD.map((key) => (
          <Button
            key={key}
            variant="outline"
            size="lg"
            aria-label={key === "delete" ? t("common.delete", "Delete") : key}
            onClick={() => onPhone(pressPhoneKey(phone, key))}
          >
            {key === "delete" ? <Delete className="size-5" aria-hidden="true" /> : key}
          </Button>
        ))}
      </div>
      <div className="flex justify-between gap-2">
        <Button variant="ghost" onClick={onSkip} data-testid="delivery-contact-skip">
          {t("delivery_contact.skip", "Skip")}
        </Button>
        <Button disabled={!phoneValid(phone)} onClick={onContinue}>
          {t("delivery_contact.continue", "Continue")}
        </Button>
      </div>
    </>
  );
}
