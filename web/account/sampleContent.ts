/** Fixed sample content of the account and profile pages: they store nothing and read nothing. */

export const SAMPLE_RESTAURANT = "Harbour Kitchen";
export const SAMPLE_OUTLET = "Harbour Street Kitchen — Oran";
export const SAMPLE_PHOTO = "/placeholder.svg";

export const SAMPLE_PERSON = {
  firstName: "Nadia",
  lastName: "Benali",
  email: "nadia.benali@example.com",
  city: "Oran",
  phone: "+213 555 01 02 03",
  state: "Oran",
  postCode: "31000",
  facebook: "",
  instagram: "@nadia.cooks",
  linkedin: "nadia-benali",
  twitter: "",
  tiktok: "@nadia.kitchen",
};
export type ProfileForm = typeof SAMPLE_PERSON;

export interface SampleNotification {
  id: string;
  type: "order" | "payment" | "stock" | "ready" | "promo";
  titleKey: string;
  title: string;
  highlight: string;
  time: string;
  unread: boolean;
}

export const SAMPLE_NOTIFICATIONS: SampleNotification[] = [
  {
    id: "n1",
    type: "order",
    titleKey: "notifications.order",
    title: "New Order Created for",
    highlight: "Order #284",
    time: "8 minutes ago",
    unread: false,
  },
  {
    id: "n2",
    type: "payment",
    titleKey: "notifications.payment",
    title: "Payment Completed for",
    highlight: "Order #255",
    time: "12 minutes ago",
    unread: true,
  },
  {
    id: "n3",
    type: "stock",
    titleKey: "notifications.stock",
    title: "Out of Stock Item for",
    highlight: "Breakfast Bur...",
    time: "16 minutes ago",
    unread: true,
  },
  {
    id: "n4",
    type: "ready",
    titleKey: "notifications.ready",
    title: "Ready to Serve for",
    highlight: "Order #213",
    time: "1 hours ago",
    unread: false,
  },
  {
    id: "n5",
    type: "promo",
    titleKey: "notifications.promo",
    title: "New Promo Discount for",
    highlight: "Western ome...",
    time: "3 hours ago",
    unread: false,
  },
];

export const SAMPLE_DEVICES = [
  {
    id: "d1",
    kind: "tablet",
    name: "Front counter tablet",
    place: "Oran, Algeria",
    date: "July 27, 2023",
  },
  {
    id: "d2",
    kind: "tablet",
    name: "Terrace tablet",
    place: "Oran, Algeria",
    date: "July 27, 2023",
  },
  {
    id: "d3",
    kind: "laptop",
    name: "Office laptop",
    place: "Algiers, Algeria",
    date: "July 24, 2023",
  },
  {
    id: "d4",
    kind: "laptop",
    name: "Manager laptop",
    place: "Tlemcen, Algeria",
    date: "July 12, 2023",
  },
] as const;

export const SAMPLE_SHIFTS = [
  "Monday, August 21, 2023",
  "Tuesday, August 22, 2023",
  "Wednesday, August 23, 2023",
  "Thursday, August 24, 2023",
];

export const SAMPLE_PLACEMENTS = [
  { outlet: SAMPLE_OUTLET, previous: "Karim Haddad", period: "27 July 2023 - Now" },
  { outlet: "Old Port Grill", previous: "Samia Ferhat", period: "24 June 2022 - 27 July 2023" },
  {
    outlet: "Market Square Café",
    previous: "Yacine Belkacem",
    period: "12 July 2021 - 24 June 2022",
  },
];

/** The user menu's name, initials and role: "User" and "Staff" when missing. */
export function menuIdentity(user: { name?: string; role?: string } | null | undefined) {
  const name = user?.name?.trim() || "User";
  return { name, initials: name.slice(0, 2).toUpperCase(), role: user?.role || "Staff" };
}

/** The photo dialog's turn: straighten 0 → −180°, 50 → upright, 100 → +180°. */
export const straightenDegrees = (straighten: number) => (straighten - 50) * 3.6;

export const unreadCount = (list: SampleNotification[]) => list.filter((n) => n.unread).length;
