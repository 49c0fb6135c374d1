import { ChevronDown, Globe, Menu } from "lucide-react";
import type { ReactNode } from "react";
import {
  Button,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
  Tooltip,
} from "../../ui";
import { isKnownLanguage, useLanguageStore, useTranslation } from "../../i18n/translation";
import { LANGUAGE_CHOICES } from "../LanguageSwitcher";

/**
 * A header button that loses its label below 640 px: the label then shows as a hint, and the
 * accessible name stays. `children` are drawn before the label.
 */
function BarButton({
  name,
  label,
  children,
}: {
  name: string;
  label: string;
  children: ReactNode;
}) {
  return (
    <Tooltip content={name} side="bottom" className="sm:hidden">
      <DropdownMenuTrigger asChild>
        <Button variant="ghost" size="sm" aria-label={name} className="group px-2.5">
          {children}
          <span className="hidden sm:inline">{label}</span>
          <ChevronDown
            className="size-3.5 transition-transform group-data-[state=open]:rotate-180"
            aria-hidden="true"
          />
        </Button>
      </DropdownMenuTrigger>
    </Tooltip>
  );
}

export type BackupAction = "backup" | "restore";

/** The Menu: About Us, and the backup and restore shortcuts where they are allowed. */
export function AppMenu({
  backupAllowed,
  onAbout,
  onBackup,
}: {
  backupAllowed: boolean;
  onAbout: () => void;
  onBackup: (action: BackupAction) => void;
}) {
  const { t } = useTranslation();
  const label = t("header.menu", "Menu");
  return (
    <DropdownMenu>
      <BarButton name={label} label={label}>
        <Menu className="size-[18px]" aria-hidden="true" />
      </BarButton>
      {/* Its entries open dialogs: handing the focus back to the trigger would dismiss them. */}
      <DropdownMenuContent className="w-44" onCloseAutoFocus={(event) => event.preventDefault()}>
        <DropdownMenuItem onSelect={onAbout}>{t("header.aboutUs", "About Us")}</DropdownMenuItem>
        {backupAllowed ? (
          <>
            <DropdownMenuItem onSelect={() => onBackup("backup")}>
              {t("header.backup", "Backup")}
            </DropdownMenuItem>
            <DropdownMenuItem onSelect={() => onBackup("restore")}>
              {t("header.restore", "Restore")}
            </DropdownMenuItem>
          </>
        ) : null}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

/** The language switch: the five languages, the current one marked (English for an unknown code). */
export function LanguageMenu() {
  const { t, language } = useTranslation();
  const setLanguage = useLanguageStore((s) => s.setLanguage);
  const current = LANGUAGE_CHOICES.find((c) => isKnownLanguage(language) && c.code === language);
  const shown = current ?? LANGUAGE_CHOICES[0];
  return (
    <DropdownMenu>
      <BarButton name={t("header.language", "Language")} label={shown.name}>
        <Globe className="size-[18px]" aria-hidden="true" />
      </BarButton>
      <DropdownMenuContent className="w-36 min-w-0">
        <DropdownMenuRadioGroup value={shown.code} onValueChange={setLanguage}>
          {LANGUAGE_CHOICES.map((choice) => (
            <DropdownMenuRadioItem key={choice.code} value={choice.code}>
              <span lang={choice.code === "cn" ? "zh" : choice.code}>{choice.name}</span>
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
