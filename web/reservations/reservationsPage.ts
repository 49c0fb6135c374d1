// What the reservations page lists, counts and sends, apart from the screen.
import { byTime, type Reservation } from "./reservationRecords";

export const STATUSES = ["pending", "assigned", "completed", "cancelled"] as const;
export const START_STATUSES = ["pending", "assigned"];
export const REASONS = ["no_show", "customer_cancelled", "double_booked", "full", "other"] as const;

/** The chosen statuses' bookings (all when none is chosen), each once, by time of day. */
export function listed(all: readonly Reservation[], statuses: readonly string[]): Reservation[] {
  const seen = new Set<string>();
  const kept = all.filter(
    (r) =>
      (statuses.length === 0 || statuses.includes(r.status.toLowerCase())) &&
      !seen.has(r.id) &&
      seen.add(r.id),
  );
  return byTime(kept);
}

export function summary(list: readonly Reservation[]): { persons: number; bookings: number } {
  const live = list.filter((r) => r.status !== "cancelled");
  return { persons: live.reduce((sum, r) => sum + (r.partySize || 0), 0), bookings: live.length };
}

/** The status after the form's table choice: a table assigns; no table unassigns an assigned one. */
export function statusForTable(tableId: string, current: string | undefined): string {
  if (tableId) return "assigned";
  if (!current || current === "assigned") return "pending";
  return current;
}

type Templates = { confirmed: string; reminder: string };
const TEMPLATES: Record<string, Templates> = {
  en: {
    confirmed:
      "Hello [Customer Name], your reservation at our restaurant is confirmed for [Date] at [Time] for [Number of Persons] persons. We look forward to seeing you!\n\n[Address]",
    reminder:
      "Hi [Customer Name], this is a friendly reminder of your reservation today at [Time]. See you soon!\n\n[Address]",
  },
  fr: {
    confirmed:
      "Bonjour [Customer Name], votre réservation dans notre restaurant est confirmée pour le [Date] à [Time] pour [Number of Persons] personnes. Au plaisir de vous accueillir !\n\n[Address]",
    reminder:
      "Bonjour [Customer Name], petit rappel de votre réservation aujourd'hui à [Time]. À tout à l'heure !\n\n[Address]",
  },
  ar: {
    confirmed:
      "مرحباً [Customer Name]، تم تأكيد حجزك في مطعمنا يوم [Date] على الساعة [Time] لـ [Number of Persons] أشخاص. نتطلع لرؤيتك!\n\n[Address]",
    reminder:
      "مرحباً [Customer Name]، نذكّرك بحجزك اليوم على الساعة [Time]. نراك قريباً!\n\n[Address]",
  },
};

export function whatsappMessage(
  kind: keyof Templates,
  language: string,
  r: Pick<Reservation, "customerName" | "date" | "time" | "partySize">,
  address: string,
): string {
  const template = (TEMPLATES[language] ?? TEMPLATES.en!)[kind];
  return template
    .split("[Customer Name]")
    .join(r.customerName)
    .split("[Date]")
    .join(r.date)
    .split("[Time]")
    .join(r.time)
    .split("[Number of Persons]")
    .join(String(r.partySize))
    .split("[Address]")
    .join(address)
    .trim();
}

/** WhatsApp's click-to-chat link: the phone's digits alone and the message as `text`. */
export function whatsappLink(phone: string, message: string): string {
  return `https://wa.me/${phone.replace(/\D/g, "")}?text=${encodeURIComponent(message)}`;
}

/** "19:30" with its marker: "7:30" and "PM"; no marker for a text that is not a time of day. */
export function timeWithMarker(time: string): { time: string; marker: string } {
  const m = /^(\d{1,2}):(\d{2})$/.exec(time);
  if (!m || Number(m[1]) > 23 || Number(m[2]) > 59) return { time, marker: "" };
  const hours = Number(m[1]);
  return { time: `${hours % 12 || 12}:${m[2]}`, marker: hours < 12 ? "AM" : "PM" };
}

export const dayText = (d: Date) =>
  `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
