import appConfig from "@config/app.conf.json";
import { Info, MessageCircle, Phone, ShieldCheck } from "lucide-react";
import { Badge, Button } from "../../ui";
import { isDesktopHost, openLink } from "../bridge";
import { useTranslation } from "../../i18n/translation";
import { HeaderDialog } from "./HeaderDialog";
import supportSettings from "./supportSettings.json";

/** The support number written for a chat link: digits only, no blanks and no plus sign. */
export function chatNumber(phone: string): string {
  return phone.replace(/[\s+]/g, "");
}

export function supportChatUrl(phone: string, base: string = supportSettings.chatUrl): string {
  return `${base.replace(/\/+$/, "")}/${encodeURIComponent(chatNumber(phone))}`;
}

function openOutside(url: string): void {
  if (isDesktopHost) {
    openLink(url).catch((error) => console.warn("[AppHeader] could not open link:", error));
    return;
  }
  window.open(url, "_blank", "noopener,noreferrer");
}

type DialogProps = { open: boolean; onClose: () => void };

export function AboutDialog({
  open,
  onClose,
  onWarranty,
}: DialogProps & { onWarranty: () => void }) {
  const { t } = useTranslation();
  return (
    <HeaderDialog
      open={open}
      onClose={onClose}
      title={
        <>
          <Info className="size-5" aria-hidden="true" />
          {t("about.title", "About Quenzo")}
        </>
      }
    >
      <div className="flex flex-col items-center gap-3 text-center">
        <img src="/tarvelin-logo.png" alt="Logo" width={150} height={150} />
        <p data-testid="about-version" className="font-medium">
          {t("about.version", "Version")} {appConfig.version}
        </p>
        <p className="text-sm text-muted-foreground">
          {t(
            "about.description",
            "Quenzo is a point-of-sale system for restaurants: till, kiosk, kitchen display, stock and reports on your own network.",
          )}
        </p>
        <Button onClick={onWarranty}>
          <ShieldCheck className="size-4" aria-hidden="true" />
          {t("about.warranty_button", "View Warranty")}
        </Button>
        <p className="text-xs text-muted-foreground">
          {t("about.copyright", "© {{date}} Quenzo. All rights reserved.", {
            date: new Date().getFullYear(),
          })}
        </p>
      </div>
    </HeaderDialog>
  );
}

export function WarrantyDialog({ open, onClose }: DialogProps) {
  const { t } = useTranslation();
  const phone = t("warranty.phone", "+1 555 0100 200");
  const section = "mt-1 text-sm font-semibold";
  return (
    <HeaderDialog open={open} onClose={onClose} title={t("warranty.title", "Warranty Information")}>
      <div className="flex flex-col gap-2 text-sm">
        <Badge variant="success" className="justify-center rounded-lg py-3 text-sm font-semibold">
          {t("warranty.duration", "12-Month Software Warranty")}
        </Badge>
        <h3 className={section}>{t("warranty.coverage_title", "What is Covered")}</h3>
        <p>
          {t(
            "warranty.coverage_desc",
            "Software bugs and malfunctions occurring during normal operational use.",
          )}
        </p>
        <h3 className={section}>{t("warranty.exclusion_title", "What is Not Covered")}</h3>
        <p>
          {t(
            "warranty.exclusion_desc",
            "Hardware faults, damage from misuse, power surges or viruses, and changes made by third parties.",
          )}
        </p>
        <div className="mt-2 flex flex-col gap-2 rounded-lg bg-muted p-3">
          <h3 className="text-sm font-semibold">
            {t("warranty.contact_support", "Contact Support")}
          </h3>
          <p>
            {t(
              "warranty.contact_desc",
              "For any issues, please contact us via WhatsApp or Phone at:",
            )}
          </p>
          <div className="flex flex-wrap gap-2">
            <Button size="sm" onClick={() => openOutside(supportChatUrl(phone))}>
              <MessageCircle className="size-4" aria-hidden="true" />
              WhatsApp
            </Button>
            <Button size="sm" variant="outline" onClick={() => openOutside(`tel:${phone}`)}>
              <Phone className="size-4" aria-hidden="true" />
              <span dir="ltr">{phone}</span>
            </Button>
          </div>
        </div>
      </div>
    </HeaderDialog>
  );
}
