import settings from "./accessSettings.json";

/** The pseudo e-mail domain that turns a member's name into the identity of its `users` record. */
export const LOGIN_SUFFIX: string = settings.loginSuffix;
export const MIN_PASSWORD_LENGTH: number = settings.minPasswordLength;

/** The sign-in identity of a chosen name; the suffix is never appended twice. */
export function loginIdentity(name: string): string {
  const lower = name.trim().toLowerCase();
  return lower.endsWith(LOGIN_SUFFIX) ? lower : `${lower}${LOGIN_SUFFIX}`;
}
