import type { BusinessProfile, DaySchedule, SocialLink } from "../mergeBusinessProfile";

export const SOCIAL_PLATFORMS: readonly [string, string, string][] = [
  ["facebook", "Facebook", "https://facebook.com/yourpage"],
  ["instagram", "Instagram", "https://instagram.com/yourpage"],
  ["tiktok", "TikTok", "https://tiktok.com/@yourpage"],
  ["whatsapp", "WhatsApp", "https://wa.me/15551234567"],
  ["twitter", "X (Twitter)", "https://x.com/yourpage"],
  ["youtube", "YouTube", "https://youtube.com/@yourchannel"],
  ["linkedin", "LinkedIn", "https://linkedin.com/company/yourpage"],
  ["snapchat", "Snapchat", "https://snapchat.com/add/yourpage"],
  ["telegram", "Telegram", "https://t.me/yourpage"],
];

/** Platforms the online-ordering service has a field for; the rest carry "Not synced". */
export const SYNCED_PLATFORMS = new Set(["facebook", "instagram", "tiktok"]);

/** Days listed Monday first, Sunday last (stored index 0 is Sunday). */
export const WEEK_ORDER = [1, 2, 3, 4, 5, 6, 0];
export const DAY_NAMES = [
  "sunday",
  "monday",
  "tuesday",
  "wednesday",
  "thursday",
  "friday",
  "saturday",
];

/** The links with `platform` set to `url`: emptied links go, edited ones move to the end. */
export function withSocialLink(links: readonly SocialLink[], platform: string, url: string) {
  const rest = links.filter((l) => l.platform !== platform);
  const trimmed = url.trim();
  return trimmed ? [...rest, { platform, url: trimmed }] : rest;
}

/** "Other platform": the lower-cased name gets a field with a link to complete. */
export function withOtherPlatform(links: readonly SocialLink[], name: string) {
  return withSocialLink(links, name.trim().toLowerCase(), "https://");
}

/** Every day of the active week becomes a copy of Monday. */
export function applyMondayToAll(week: readonly DaySchedule[]): DaySchedule[] {
  const monday = week[1];
  return week.map(() => ({ ...monday, ranges: monday.ranges.map((r) => ({ ...r })) }));
}

/** The `hours` member with one day of the active schedule changed. */
export function withDay(
  hours: BusinessProfile["hours"],
  index: number,
  day: DaySchedule,
): BusinessProfile["hours"] {
  const key = hours.activeSchedule === "ramadan" ? "ramadan" : "regular";
  return { ...hours, [key]: hours[key].map((d, i) => (i === index ? day : d)) };
}

/** A delivery number field: blank stores null. */
export const optionalNumber = (text: string): number | null =>
  text.trim() === "" || !Number.isFinite(Number(text)) ? null : Number(text);
