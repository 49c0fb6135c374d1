import * as Popover from "@radix-ui/react-popover";
import { Check, ChevronDown, Globe } from "lucide-react";
import { useState } from "react";
import { isKnownLanguage, useLanguageStore, useTranslation } from "./i18n";

export const LANGUAGE_CHOICES = [
  { code: "en", short: "EN", name: "English" },
  { code: "fr", short: "FR", name: "Français" },
  { code: "ar", short: "AR", name: "العربية" },
  { code: "cn", short: "CN", name: "中文" },
  { code: "es", short: "ES", name: "Español" },
] as const;

export function LanguageSwitcher() {
  const { t, language } = useTranslation();
  const setLanguage = useLanguageStore((state) => state.setLanguage);
  const [open, setOpen] = useState(false);
  const current = isKnownLanguage(language) ? language : "en";
  const currentShort = LANGUAGE_CHOICES.find((choice) => choice.code === current)!.short;
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger
        className="gate-language"
        aria-label={t("home.change_language", "Change language")}
      >
        <Globe size={16} aria-hidden="true" />
        <span>{currentShort}</span>
        <ChevronDown size={14} aria-hidden="true" />
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content className="gate-language-list" align="end" sideOffset={6} role="menu">
          {LANGUAGE_CHOICES.map((choice) => (
            <button
              key={choice.code}
              type="button"
              role="menuitemradio"
              aria-checked={choice.code === current}
              className="gate-language-item"
              onClick={() => {
                setLanguage(choice.code);
                setOpen(false);
              }}
            >
              <span className="gate-language-code">{choice.short}</span>
              <span lang={choice.code === "cn" ? "zh" : choice.code}>{choice.name}</span>
              {choice.code === current ? <Check size={14} aria-hidden="true" /> : <span />}
            </button>
          ))}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
