export interface TimeRange {
  open: string;
  close: string;
}

export interface DaySchedule {
  closed: boolean;
  is24h: boolean;
  ranges: TimeRange[];
}

export interface SocialLink {
  platform: string;
  url: string;
}

export interface BusinessProfile {
  description: string;
  tagline: string;
  city: string;
  priceRange: string;
  latitude: string;
  longitude: string;
  googleMapsUrl: string;
  website: string;
  onlineOrderingUrl: string;
  reservationUrl: string;
  cuisineIds: unknown[];
  socialLinks: SocialLink[];
  showOnlineInfo: boolean;
  service: { dineIn: boolean; delivery: boolean; pickup: boolean; reservation: boolean };
  delivery: {
    radiusKm: number | null;
    instructions: string;
    minOrderAmount: number | null;
    deliveryFee: number | null;
    paymentMethods: unknown[];
  };
  hours: { activeSchedule: "regular" | "ramadan"; regular: DaySchedule[]; ramadan: DaySchedule[] };
  [field: string]: unknown;
}

const DAYS = 7;

function defaultDay(): DaySchedule {
  return { closed: false, is24h: false, ranges: [{ open: "08:00", close: "23:00" }] };
}

export function defaultBusinessProfile(): BusinessProfile {
  return {
    description: "",
    tagline: "",
    city: "",
    priceRange: "",
    latitude: "",
    longitude: "",
    googleMapsUrl: "",
    website: "",
    onlineOrderingUrl: "",
    reservationUrl: "",
    cuisineIds: [],
    socialLinks: [],
    showOnlineInfo: true,
    service: { dineIn: true, delivery: false, pickup: false, reservation: false },
    delivery: {
      radiusKm: null,
      instructions: "",
      minOrderAmount: null,
      deliveryFee: null,
      paymentMethods: [],
    },
    hours: {
      activeSchedule: "regular",
      regular: Array.from({ length: DAYS }, defaultDay),
      ramadan: Array.from({ length: DAYS }, defaultDay),
    },
  };
}

function asObject(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
}

function schedule(value: unknown): DaySchedule[] {
  const days = Array.isArray(value) ? value : [];
  return Array.from({ length: DAYS }, (_, i) => {
    const day = days[i];
    if (day === null || typeof day !== "object" || Array.isArray(day)) return defaultDay();
    const d = day as Record<string, unknown>;
    const ranges = (Array.isArray(d.ranges) ? d.ranges : [])
      .filter(
        (r): r is TimeRange =>
          r !== null &&
          typeof r === "object" &&
          typeof (r as TimeRange).open === "string" &&
          typeof (r as TimeRange).close === "string",
      )
      .map((r) => ({ open: r.open, close: r.close }));
    return {
      closed: Boolean(d.closed),
      is24h: Boolean(d.is24h),
      ranges: ranges.length > 0 ? ranges : defaultDay().ranges,
    };
  });
}

/** A complete business profile from any stored value. */
export function mergeBusinessProfile(value: unknown): BusinessProfile {
  const v = asObject(value);
  const base = defaultBusinessProfile();
  const hours = asObject(v.hours);
  return {
    ...base,
    ...v,
    service: { ...base.service, ...asObject(v.service) },
    delivery: { ...base.delivery, ...asObject(v.delivery) },
    cuisineIds: Array.isArray(v.cuisineIds) ? v.cuisineIds : [],
    socialLinks: (Array.isArray(v.socialLinks) ? v.socialLinks : [])
      .filter(
        (l): l is SocialLink =>
          l !== null &&
          typeof l === "object" &&
          typeof (l as SocialLink).platform === "string" &&
          typeof (l as SocialLink).url === "string",
      )
      .map((l) => ({ platform: l.platform, url: l.url })),
    hours: {
      activeSchedule: hours.activeSchedule === "ramadan" ? "ramadan" : "regular",
      regular: schedule(hours.regular),
      ramadan: schedule(hours.ramadan),
    },
  } as BusinessProfile;
}
