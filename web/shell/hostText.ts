import { messageOf } from "./errorMessage";
import type { Translate } from "../i18n/translation";

// The host writes each text it gives a page as "code: English". The code picks the page's text in
// the reader's language (`host.<code>`); the English, details and all, stays in the host's log and
// shows where no dictionary holds the code.
const CODED = /^([a-z][a-z0-9]*(?:_[a-z0-9]+)+): ([\s\S]*)$/;

/** A host text's code and English; a text without a code is all English. */
export function readHostText(text: string): { code?: string; english: string } {
  const coded = CODED.exec(text);
  return coded ? { code: coded[1], english: coded[2] } : { english: text };
}

/** A host failure (a rejected call's text, an outcome's error) in the reader's language. */
export function hostText(failure: unknown, t: Translate): string {
  const { code, english } = readHostText(messageOf(failure));
  return code ? t(`host.${code}`, english) : english;
}
