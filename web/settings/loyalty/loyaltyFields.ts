import type { LoyaltySettings } from "../../pos/loyalty/loyaltySettingsApi";

export type LoyaltyNumberField =
  | "earnRate"
  | "redeemRate"
  | "minRedeemPoints"
  | "maxRedeemPerOrder"
  | "reservationTtlMinutes"
  | "expirationDays";

/** The numeric fields: the lowest value saved, the control's stepping bounds, the unit. */
export const LOYALTY_NUMBERS: {
  field: LoyaltyNumberField;
  key: string;
  title: string;
  description: string;
  min: number;
  max: number;
  step: number;
  unitKey: string;
  unit: string;
}[] = [
  {
    field: "earnRate",
    key: "settings.loyalty_earn_rate",
    title: "Earn Rate",
    description: "Points earned per 1 unit of eligible spend.",
    min: 0,
    max: 1000,
    step: 0.1,
    unitKey: "settings.loyalty_pts_unit",
    unit: "pts",
  },
  {
    field: "redeemRate",
    key: "settings.loyalty_redeem_rate",
    title: "Redeem Value",
    description: "Currency value of 1 point when redeemed.",
    min: 0,
    max: 1000,
    step: 0.1,
    unitKey: "settings.currency",
    unit: "",
  },
  {
    field: "minRedeemPoints",
    key: "settings.loyalty_min_redeem",
    title: "Minimum Redemption",
    description: "Fewest points a customer can redeem at once.",
    min: 0,
    max: 1_000_000,
    step: 1,
    unitKey: "settings.loyalty_pts_unit",
    unit: "pts",
  },
  {
    field: "maxRedeemPerOrder",
    key: "settings.loyalty_max_redeem",
    title: "Max Redemption / Order",
    description: "Most points redeemable on one order (0 = no cap).",
    min: 0,
    max: 1_000_000,
    step: 1,
    unitKey: "settings.loyalty_pts_unit",
    unit: "pts",
  },
  {
    field: "reservationTtlMinutes",
    key: "settings.loyalty_ttl",
    title: "Reservation Hold (TTL)",
    description:
      "How long an authorized redemption is held before an abandoned checkout auto-releases it.",
    min: 1,
    max: 1440,
    step: 1,
    unitKey: "settings.minutes_unit",
    unit: "min",
  },
  {
    field: "expirationDays",
    key: "settings.loyalty_expiration_days",
    title: "Expiration Period",
    description: "Days after which earned points expire.",
    min: 1,
    max: 3650,
    step: 1,
    unitKey: "settings.days_unit",
    unit: "days",
  },
];

export type LoyaltyTexts = Record<LoyaltyNumberField, string>;

/** The number fields' texts as a record stores them. */
export const textsOf = (s: LoyaltySettings): LoyaltyTexts =>
  Object.fromEntries(LOYALTY_NUMBERS.map((n) => [n.field, String(s[n.field])])) as LoyaltyTexts;

/**
 * The texts once a new record is in (a save's answer, another terminal's change, a reload): a
 * field whose value the record changed shows it, the others keep what is typed there, so a save
 * elsewhere does not wipe a field being edited.
 */
export function refilledTexts(
  texts: LoyaltyTexts | null,
  before: LoyaltySettings | null,
  after: LoyaltySettings,
): LoyaltyTexts {
  const stored = textsOf(after);
  if (!texts || !before) return stored;
  const kept = { ...texts };
  for (const { field } of LOYALTY_NUMBERS)
    if (before[field] !== after[field]) kept[field] = stored[field];
  return kept;
}

/**
 * The value a committed numeric field saves: the whole text read as a number (blank reads 0),
 * raised to the field's lowest value; null when it is not a number. The highest value only
 * bounds the control's stepping.
 */
export function committedNumber(text: string, min: number): number | null {
  const n = text.trim() === "" ? 0 : Number(text.trim());
  if (!Number.isFinite(n)) return null;
  return Math.max(n, min);
}

export const PAYMENT_METHODS = ["cash", "card", "ewallet", "term"] as const;

/** Pressing a chip or ticking an option: removed when present, else appended. */
export function toggled(list: readonly string[], id: string): string[] {
  return list.includes(id) ? list.filter((x) => x !== id) : [...list, id];
}

/** Options whose lower-cased name holds the trimmed, lower-cased search. */
export function matching<T extends { name?: string }>(options: readonly T[], search: string): T[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return [...options];
  return options.filter((o) => (o.name ?? "").toLowerCase().includes(needle));
}

export type LoyaltyPatch = Partial<LoyaltySettings>;
