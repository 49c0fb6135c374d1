import { UserRound } from "lucide-react";
import { useTranslation } from "../i18n/translation";
import { Badge, cn } from "../ui";

/** Marks an order whose customer is a guest contact, not a customer record. */
export function GuestBadge({ className }: { className?: string }) {
  const { t } = useTranslation();
  return (
    <Badge
      variant="outline"
      className={cn("border-warning/50 bg-warning-soft text-warning", className)}
    >
      <UserRound aria-hidden />
      {t("customers.guest_customer", "Guest Customer")}
    </Badge>
  );
}
