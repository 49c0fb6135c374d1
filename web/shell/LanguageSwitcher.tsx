import { ChevronDown, Globe } from "lucide-react";
import {
  Button,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
} from "../ui";
import { isKnownLanguage, useLanguageStore, useTranslation } from "../i18n/translation";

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
  const current = isKnownLanguage(language) ? language : "en";
  const currentShort = LANGUAGE_CHOICES.find((choice) => choice.code === current)!.short;
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button
          variant="outline"
          size="sm"
          className="rounded-full"
          aria-label={t("home.change_language", "Change language")}
        >
          <Globe className="size-4" aria-hidden="true" />
          <span>{currentShort}</span>
          <ChevronDown className="size-3.5" aria-hidden="true" />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent className="min-w-[11rem]">
        <DropdownMenuRadioGroup value={current} onValueChange={setLanguage}>
          {LANGUAGE_CHOICES.map((choice) => (
            <DropdownMenuRadioItem key={choice.code} value={choice.code}>
              <span className="w-7 font-semibold text-muted-foreground">{choice.short}</span>
              <span lang={choice.code === "cn" ? "zh" : choice.code}>{choice.name}</span>
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
