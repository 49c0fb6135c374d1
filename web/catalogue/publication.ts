// Publishing the catalogue and the business profile to the online-ordering service, through the
// host's authenticated request. Each entity goes as its whole current list; special days and
// delivery zones go one by one and are reconciled with what the service holds. Nothing here
// throws to its callers: every failure ends in a result.
import type { RecordModel } from "pocketbase";
import { cloudRequest, getCloudConfig, type CloudResponse } from "../shell/cloud/cloudBridge";
import { messageOf } from "../shell/errorMessage";
import { mergeBusinessProfile, type DaySchedule } from "../settings/mergeBusinessProfile";
import { settingsApi } from "../settings/settingsApi";
import { deliveryZonesApi } from "../settings/deliveryZonesApi";
import { specialDaysApi } from "../settings/specialDaysApi";
import { promotionsApi } from "../pos/state/promotionsApi";
import { categoriesApi } from "./categoriesApi";
import { productsApi } from "./productsApi";
import { supplementsApi } from "./supplementsApi";
import { loadImage } from "../shell/imageData";
import { drawAsJpeg, scaledSize } from "./picture";
import { num as pos, text } from "../shell/recordFields";

export const CATALOGUE_ENTITIES = [
  "settings",
  "business",
  "categories",
  "products",
  "supplements",
  "promotions",
] as const;
export type CatalogueEntity = (typeof CATALOGUE_ENTITIES)[number];

export interface PushResult {
  entity: string;
  ok: boolean;
  status?: number;
  error?: string;
}

export const PUSH_DELAY_MS = 4000;
const CLOUD_IMAGE_MAX = 800;
const CLOUD_IMAGE_QUALITY = 0.72;
const CLOUD_IMAGE_MAX_CHARS = 5_242_880;
const ERROR_MAX = 300;

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);

function isEmptyAnswer(body: unknown): boolean {
  return (
    body === null ||
    body === undefined ||
    body === "" ||
    (isObject(body) && Object.keys(body).length === 0)
  );
}

/** The service's words for a refused /sync/ request. */
export function syncErrorText(status: number, body: unknown): string {
  if (isObject(body)) {
    if (typeof body.message === "string" && body.message) return body.message;
    if (typeof body.error === "string" && body.error) return body.error;
  }
  if (typeof body === "string" && body) return body;
  if (!isEmptyAnswer(body)) return JSON.stringify(body).slice(0, ERROR_MAX);
  return `HTTP ${status}`;
}

/** The same for the business profile's requests, which never quote the answer's JSON. */
export function businessErrorText(status: number, body: unknown): string {
  if (isObject(body)) {
    if (typeof body.message === "string" && body.message) return body.message;
    if (typeof body.error === "string" && body.error) return body.error;
  }
  if (typeof body === "string" && body) return body;
  return `HTTP ${status}`;
}

const succeeded = (status: number) => status >= 200 && status <= 299;

async function sendSync(entity: string, path: string, body: unknown): Promise<PushResult> {
  let answer: CloudResponse;
  try {
    answer = await cloudRequest("POST", path, body);
  } catch (error) {
    return { entity, ok: false, error: messageOf(error) };
  }
  if (succeeded(answer.status)) return { entity, ok: true, status: answer.status };
  return {
    entity,
    ok: false,
    status: answer.status,
    error: syncErrorText(answer.status, answer.body),
  };
}

/** The size a picture is sent at: at most 800 by 800, ratio kept, never below 1. */
export function cloudImageSize(width: number, height: number): { width: number; height: number } {
  const size = scaledSize(width || 1, height || 1, CLOUD_IMAGE_MAX, CLOUD_IMAGE_MAX);
  return {
    width: Math.max(1, Math.round(size.width)),
    height: Math.max(1, Math.round(size.height)),
  };
}

/**
 * A picture as the service can show it: the data server's files become a JPEG data URL on white
 * (the service has no access to this terminal's server), outside addresses go unchanged, and
 * anything else, or a picture that cannot be prepared, gives nothing.
 */
export async function imageForCloud(address: unknown): Promise<string | undefined> {
  if (typeof address !== "string") return undefined;
  if (!address.startsWith("http://") && !address.startsWith("https://")) return undefined;
  if (!address.includes("/api/files/")) return address;
  let objectUrl: string | undefined;
  try {
    const answer = await fetch(address);
    if (!answer.ok) return undefined;
    objectUrl = URL.createObjectURL(await answer.blob());
    const img = await loadImage(objectUrl);
    const size = cloudImageSize(img.naturalWidth || img.width, img.naturalHeight || img.height);
    const dataUrl = drawAsJpeg(img, size, CLOUD_IMAGE_QUALITY, "#ffffff");
    if (!dataUrl) return undefined;
    if (dataUrl.length > CLOUD_IMAGE_MAX_CHARS) {
      console.warn("[cloud] picture too large to publish:", address);
      return undefined;
    }
    return dataUrl;
  } catch {
    return undefined;
  } finally {
    if (objectUrl) URL.revokeObjectURL(objectUrl);
  }
}

const withImage = (body: Record<string, unknown>, image: string | undefined) =>
  image === undefined ? body : { ...body, image_url: image };

async function pushSettings(): Promise<PushResult> {
  const record = await settingsApi.get();
  const body: Record<string, unknown> = {
    restaurantName: text(record.restaurantName),
    restaurantPhone: text(record.restaurantPhone),
    restaurantEmail: text(record.restaurantEmail),
    restaurantAddress: text(record.restaurantAddress),
    currencySymbol: text(record.currencySymbol),
  };
  const logo = await imageForCloud(settingsApi.getLogoUrl(record));
  if (logo !== undefined) body.logo_url = logo;
  return sendSync("settings", "/sync/settings", body);
}

async function pushList<T>(
  entity: string,
  read: () => Promise<T[]>,
  shape: (item: T) => Promise<Record<string, unknown>> | Record<string, unknown>,
): Promise<PushResult> {
  const items = await read();
  // An emptied list never reaches the service, which would take it for a wiped menu.
  if (items.length === 0) return { entity, ok: true };
  const shaped = await Promise.all(items.map(shape));
  return sendSync(entity, `/sync/${entity}`, { [entity]: shaped });
}

const option = (o: { name?: unknown; price?: unknown }) => ({
  name: o.name,
  price: typeof o.price === "number" && Number.isFinite(o.price) ? o.price : 0,
});

const pushCategories = () =>
  pushList(
    "categories",
    () => categoriesApi.getAll(),
    (c) => ({
      pos_id: c.id,
      name: c.name,
      icon: c.icon || "",
      sort_order: c.sortOrder || 0,
      is_active: c.isActive,
    }),
  );

const pushProducts = () =>
  pushList(
    "products",
    () => productsApi.getAll(),
    async (p) =>
      withImage(
        {
          pos_id: p.id,
          category_pos_id: p.category || null,
          name: p.name,
          description: p.description || "",
          price: pos(p.price),
          cost_price: pos(p.cost),
          stock: p.stock,
          unit: p.unit || null,
          variants: p.variants.map(option),
          addons: p.addons.map(option),
          allergens: p.allergens,
          ingredients: p.ingredients,
          calories: p.calories || null,
          cooking_time: p.cookingTime || null,
          barcode: p.barcode || null,
          sku: p.sku || null,
          nutrition_info: p.nutritionInfo || null,
          isWeight: p.isWeight === true,
          weight_unit: p.weightUnit || "kg",
          min_weight: p.minWeight || 0,
          max_weight: p.maxWeight || 0,
          availability: p.availability ?? (p.isActive ? "active" : "out-of-stock"),
          is_active: p.isActive,
          sort_order: p.sortOrder || 0,
          supplement_pos_ids: p.supplementIds,
        },
        await imageForCloud(p.image),
      ),
  );

const pushSupplements = () =>
  pushList(
    "supplements",
    () => supplementsApi.getAll(),
    async (s) =>
      withImage(
        {
          pos_id: s.id,
          name: s.name,
          price: pos(s.price),
          availability: s.availability || "active",
          is_active: s.is_active,
        },
        await imageForCloud(s.image),
      ),
  );

const pushPromotions = () =>
  pushList(
    "promotions",
    () => promotionsApi.getAll(),
    (p) => ({
      pos_id: p.id,
      name: p.name,
      type: p.type,
      config: p.config ?? {},
      rules: p.rules ?? {},
      isActive: p.isActive !== false,
      autoApply: Boolean(p.autoApply),
      stackable: p.stackable !== false,
      priority: p.priority || 0,
      usage_limit: p.usage_limit || 0,
    }),
  );

/** The entries of one week for the service: closed days left out, a 24-hour day as one range. */
export function hoursEntries(week: readonly DaySchedule[]) {
  const entries: { day_of_week: number; opens_at: string; closes_at: string }[] = [];
  week.forEach((day, index) => {
    if (day.closed) return;
    if (day.is24h) {
      entries.push({ day_of_week: index, opens_at: "00:00", closes_at: "23:59" });
      return;
    }
    for (const range of day.ranges)
      if (range.open && range.close)
        entries.push({ day_of_week: index, opens_at: range.open, closes_at: range.close });
  });
  return entries;
}

const present = (v: unknown) =>
  v !== undefined && v !== null && v !== "" && !(Array.isArray(v) && v.length === 0);

function businessBody(record: Record<string, unknown>, logo: string | undefined) {
  const profile = mergeBusinessProfile(record.businessProfile);
  const social = (platform: string) =>
    profile.socialLinks.find((l) => l.platform === platform)?.url || undefined;
  const candidates: Record<string, unknown> = {
    name: text(record.restaurantName),
    phone: text(record.restaurantPhone),
    tagline: profile.tagline,
    city: profile.city,
    cuisine_ids: profile.cuisineIds,
    delivery_enabled: profile.service.delivery,
    pickup_enabled: profile.service.pickup,
    reservations_enabled: profile.service.reservation,
    delivery_radius_km: profile.delivery.radiusKm,
    min_order_amount: profile.delivery.minOrderAmount,
    delivery_fee: profile.delivery.deliveryFee,
    accepted_payment_methods: profile.delivery.paymentMethods,
    active_schedule: profile.hours.activeSchedule,
    social_facebook: social("facebook"),
    social_instagram: social("instagram"),
    social_tiktok: social("tiktok"),
    logo_url: logo,
  };
  const body: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(candidates))
    if (typeof value === "boolean" || present(value)) body[key] = value;
  return { body, profile };
}

interface Answer {
  ok: boolean;
  status: number;
  body: unknown;
  error: string;
}

async function request(method: string, path: string, body: unknown = null): Promise<Answer> {
  try {
    const answer = await cloudRequest(method, path, body);
    const ok = succeeded(answer.status);
    return {
      ok,
      status: answer.status,
      body: answer.body,
      error: ok ? "" : businessErrorText(answer.status, answer.body),
    };
  } catch (error) {
    return { ok: false, status: 0, body: null, error: messageOf(error) };
  }
}

const dataOf = (body: unknown) => (isObject(body) ? body.data : undefined);
const idIn = (body: unknown) => {
  const data = dataOf(body);
  return isObject(data) && (typeof data.id === "string" || typeof data.id === "number")
    ? String(data.id)
    : undefined;
};
const nullIfEmpty = (v: unknown) => (typeof v === "string" && v !== "" ? v : null);

export async function pushBusinessProfile(): Promise<PushResult> {
  const record = await settingsApi.get();
  const logo = await imageForCloud(settingsApi.getLogoUrl(record));
  const { body, profile } = businessBody(record, logo);
  const failures: { label: string; answer: Answer }[] = [];
  const note = (label: string, answer: Answer) => {
    if (!answer.ok) failures.push({ label, answer });
    return answer;
  };

  note("settings", await request("PUT", "/restaurant/settings", body));
  for (const schedule of ["regular", "ramadan"] as const)
    note(
      `hours(${schedule})`,
      await request("PUT", "/restaurant/hours", {
        schedule_type: schedule,
        hours: hoursEntries(profile.hours[schedule]),
      }),
    );

  let days: RecordModel[] | null = null;
  let zones: RecordModel[] | null = null;
  try {
    [days, zones] = await Promise.all([specialDaysApi.list(), deliveryZonesApi.list()]);
  } catch (error) {
    console.warn("[cloud] special days or zones unreadable; not published:", error);
  }
  if (days && zones) {
    for (const day of days) {
      const closed = day.isClosed === true;
      const answer = note(
        `special-day(${text(day.date)})`,
        await request("POST", "/restaurant/hours/special-days", {
          date: text(day.date),
          is_closed: closed,
          opens_at: closed ? null : nullIfEmpty(day.opensAt),
          closes_at: closed ? null : nullIfEmpty(day.closesAt),
          reason: nullIfEmpty(day.reason),
        }),
      );
      const id = answer.ok ? idIn(answer.body) : undefined;
      if (id && id !== text(day.cloudId))
        await specialDaysApi.update(day.id, { cloudId: id }).catch(() => {});
    }
    const held = await request("GET", "/restaurant/hours");
    const heldDays = held.ok ? dataOf(held.body) : undefined;
    const list =
      isObject(heldDays) && Array.isArray(heldDays.special_days) ? heldDays.special_days : [];
    const ours = new Set(days.map((d) => text(d.date)));
    for (const entry of list)
      if (isObject(entry) && !ours.has(String(entry.date)))
        await request("DELETE", `/restaurant/hours/special-days/${String(entry.id)}`);

    const known = new Set(zones.map((z) => text(z.cloudId)).filter(Boolean));
    for (const zone of zones) {
      const cloudId = text(zone.cloudId);
      const zoneBody = {
        name: text(zone.name),
        fee: pos(zone.fee),
        min_order_amount: pos(zone.minOrderAmount),
        radius_km: pos(zone.radiusKm),
        is_active: zone.isActive !== false,
      };
      const answer = note(
        `zone(${text(zone.name)})`,
        cloudId
          ? await request("PUT", `/restaurant/zones/${cloudId}`, zoneBody)
          : await request("POST", "/restaurant/zones", zoneBody),
      );
      const id = !cloudId && answer.ok ? idIn(answer.body) : undefined;
      if (id) {
        known.add(id);
        await deliveryZonesApi.update(zone.id, { cloudId: id }).catch(() => {});
      }
    }
    const heldZones = await request("GET", "/restaurant/zones");
    const zoneList = heldZones.ok ? dataOf(heldZones.body) : undefined;
    for (const entry of Array.isArray(zoneList) ? zoneList : [])
      if (isObject(entry) && !known.has(String(entry.id)))
        await request("DELETE", `/restaurant/zones/${String(entry.id)}`);
  }

  if (failures.length === 0) return { entity: "business", ok: true };
  const withStatus = failures.find((f) => f.answer.status > 0);
  const result: PushResult = {
    entity: "business",
    ok: false,
    error: failures
      .map((f) => `${f.label}: ${f.answer.error}`)
      .join("; ")
      .slice(0, ERROR_MAX),
  };
  if (withStatus) result.status = withStatus.answer.status;
  return result;
}

const steps: Record<CatalogueEntity, () => Promise<PushResult>> = {
  settings: pushSettings,
  business: pushBusinessProfile,
  categories: pushCategories,
  products: pushProducts,
  supplements: pushSupplements,
  promotions: pushPromotions,
};

// Runs of one entity queue behind each other, so an older list never lands after a newer one.
const tails = new Map<string, Promise<unknown>>();
function exclusive<T>(entity: string, run: () => Promise<T>): Promise<T> {
  const next = (tails.get(entity) ?? Promise.resolve()).then(run, run);
  const tail = next.catch(() => {});
  tails.set(entity, tail);
  void tail.then(() => {
    if (tails.get(entity) === tail) tails.delete(entity);
  });
  return next;
}

async function publish(entity: CatalogueEntity): Promise<PushResult> {
  try {
    return await exclusive(entity, steps[entity]);
  } catch (error) {
    return { entity, ok: false, error: messageOf(error) };
  }
}

/** Publishes one entity, or all six in order; [] when the link is off or has no key. */
export async function pushCatalog(entity?: string): Promise<PushResult[]> {
  try {
    const config = await getCloudConfig();
    if (!config.enabled || !config.has_key) return [];
  } catch {
    return [];
  }
  const chosen = CATALOGUE_ENTITIES.filter((e) => entity === undefined || e === entity);
  const results: PushResult[] = [];
  for (const e of chosen) {
    const result = await publish(e);
    if (!result.ok) console.warn(`[cloud] publishing ${e} failed:`, result.error);
    results.push(result);
  }
  return results;
}

const timers = new Map<string, ReturnType<typeof setTimeout>>();

/** One publication of `entity`, `delayMs` after the last call for it. */
export function schedulePush(entity: string, delayMs = PUSH_DELAY_MS): void {
  const pending = timers.get(entity);
  if (pending !== undefined) clearTimeout(pending);
  timers.set(
    entity,
    setTimeout(() => {
      timers.delete(entity);
      void pushCatalog(entity);
    }, delayMs),
  );
}
