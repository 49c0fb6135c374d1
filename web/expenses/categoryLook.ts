// Every expense category gets an icon and a colour from its name, so that rows and badges can
// be told apart at a glance in French or English without anyone choosing them.
import {
  Banknote,
  Car,
  HeartPulse,
  House,
  Landmark,
  Megaphone,
  ShoppingBag,
  Tag,
  UtensilsCrossed,
  Wrench,
  Zap,
  type LucideIcon,
} from "lucide-react";

export const CATEGORY_COLOURS = [
  "amber",
  "blue",
  "indigo",
  "orange",
  "emerald",
  "violet",
  "rose",
  "teal",
  "pink",
  "cyan",
] as const;
export type CategoryColour = (typeof CATEGORY_COLOURS)[number] | "slate";

const GROUPS: readonly { keywords: readonly string[]; icon: LucideIcon }[] = [
  {
    keywords: [
      "food",
      "meal",
      "grocery",
      "groceries",
      "restaurant",
      "nourriture",
      "aliment",
      "repas",
      "épicerie",
      "epicerie",
    ],
    icon: UtensilsCrossed,
  },
  {
    keywords: [
      "utilit",
      "electric",
      "water",
      "gas",
      "power",
      "énergie",
      "energie",
      "électric",
      "eau",
      "gaz",
      "facture",
    ],
    icon: Zap,
  },
  {
    keywords: [
      "transport",
      "fuel",
      "petrol",
      "gasoline",
      "delivery",
      "vehicle",
      "car",
      "carburant",
      "essence",
      "livraison",
      "véhicule",
      "vehicule",
    ],
    icon: Car,
  },
  {
    keywords: [
      "mainten",
      "repair",
      "fix",
      "service",
      "entretien",
      "réparation",
      "reparation",
      "maintenance",
    ],
    icon: Wrench,
  },
  {
    keywords: [
      "salar",
      "wage",
      "payroll",
      "staff",
      "employee",
      "salaire",
      "paie",
      "personnel",
      "employé",
      "employe",
    ],
    icon: Banknote,
  },
  { keywords: ["rent", "lease", "loyer", "location", "bail"], icon: House },
  { keywords: ["tax", "vat", "duty", "impôt", "impot", "taxe", "tva"], icon: Landmark },
  {
    keywords: [
      "suppl",
      "material",
      "equipment",
      "fourniture",
      "matériel",
      "materiel",
      "équipement",
      "equipement",
      "achat",
    ],
    icon: ShoppingBag,
  },
  {
    keywords: ["market", "advert", "promo", "ads", "marketing", "publicité", "publicite", "pub"],
    icon: Megaphone,
  },
  {
    keywords: ["health", "medical", "insurance", "santé", "sante", "médical", "assurance"],
    icon: HeartPulse,
  },
];

export interface CategoryLook {
  icon: LucideIcon;
  colour: CategoryColour;
}

/** The 32-bit string hash (h = 31h + code unit), made non-negative. */
function nameHash(name: string): number {
  let h = 0;
  for (let i = 0; i < name.length; i++) h = (Math.imul(31, h) + name.charCodeAt(i)) | 0;
  return Math.abs(h);
}

export function categoryLook(name: string | null | undefined): CategoryLook {
  const key = (name ?? "").toLowerCase().trim();
  if (!key) return { icon: Tag, colour: "slate" };
  const at = GROUPS.findIndex((g) => g.keywords.some((word) => key.includes(word)));
  if (at >= 0) return { icon: GROUPS[at].icon, colour: CATEGORY_COLOURS[at] };
  return { icon: Tag, colour: CATEGORY_COLOURS[nameHash(key) % 10] };
}

/** The chip and badge classes of each colour (written out so the style build keeps them). */
export const COLOUR_CLASSES: Record<CategoryColour, string> = {
  amber: "bg-amber-100 text-amber-700",
  blue: "bg-blue-100 text-blue-700",
  indigo: "bg-indigo-100 text-indigo-700",
  orange: "bg-orange-100 text-orange-700",
  emerald: "bg-emerald-100 text-emerald-700",
  violet: "bg-violet-100 text-violet-700",
  rose: "bg-rose-100 text-rose-700",
  teal: "bg-teal-100 text-teal-700",
  pink: "bg-pink-100 text-pink-700",
  cyan: "bg-cyan-100 text-cyan-700",
  slate: "bg-slate-100 text-slate-700",
};
