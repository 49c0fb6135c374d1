import { useEffect } from "react";
import { invoke, isDesktopHost } from "./bridge";
import { useTranslation } from "../i18n/translation";

/** Hands the host the close box's texts in the user's language, again whenever it changes. */
export function ExitTextsSync() {
  const { t, language } = useTranslation();
  useEffect(() => {
    if (!isDesktopHost) return;
    invoke("set_exit_texts", {
      title: t("common.exit_confirm_title", "Confirm Exit"),
      question: t("common.exit_confirm_question", "Are you sure you want to exit?"),
    }).catch((failure) => console.warn("[Exit] The close box keeps its English:", failure));
  }, [t, language]);
  return null;
}
