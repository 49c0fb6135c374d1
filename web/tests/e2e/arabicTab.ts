/**
 * Translation keys a screen shows as they are written in the code (`settings.kiosk_title`, a bare
 * `drawer_audit_title`) and placeholders left unfilled (`{{count}}`): what a text missing from
 * every dictionary and without an English fallback looks like. Empty when every text was found.
 */
export function rawKeys(text: string): string[] {
  const namespaced = /\b[a-z][A-Za-z]*\.[a-z][A-Za-z0-9]*(?:_[A-Za-z0-9]+)*\b/g;
  const bare = /(?<![.\w])[a-z][a-z0-9]*(?:_[a-z0-9]+)+\b/g;
  const placeholder = /\{\{\s*\w+\s*\}\}/g;
  return [namespaced, bare, placeholder].flatMap((pattern) => text.match(pattern) ?? []);
}
