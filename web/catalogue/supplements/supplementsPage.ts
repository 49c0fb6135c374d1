// What the supplements page shows and sends, apart from how it draws it.
import type { SupplementRecord, SupplementWrite } from "../supplementsApi";

/** Create, edit and delete each need their own right, as the data server checks them. */
export const SUPPLEMENT_RIGHTS = {
  view: "items_view",
  create: "items_add",
  edit: "items_edit",
  delete: "items_delete",
} as const;

export interface SupplementForm {
  name: string;
  /** Null while the price field holds no number. */
  price: number | null;
  availability: "active" | "out-of-stock";
  is_active: boolean;
  /** Empty, the stored photo's address, or a new photo as a JPEG data URL. */
  image: string;
}

export const NEW_SUPPLEMENT: SupplementForm = {
  name: "",
  price: 0,
  availability: "active",
  is_active: true,
  image: "",
};

export function formOfSupplement(s: SupplementRecord): SupplementForm {
  return {
    name: s.name,
    price: s.price,
    availability: s.availability === "out-of-stock" ? "out-of-stock" : "active",
    is_active: s.is_active,
    image: s.image ?? "",
  };
}

export function canSaveSupplement(form: SupplementForm): boolean {
  return form.name !== "" && form.price !== null && Number.isFinite(form.price);
}

/** The write: an unchanged stored address leaves the photo, an empty one removes it. */
export function supplementWriteOf(form: SupplementForm): SupplementWrite {
  return {
    name: form.name,
    price: form.price ?? 0,
    availability: form.availability,
    is_active: form.is_active,
    image: form.image,
  };
}

export function filterSupplements(
  list: readonly SupplementRecord[],
  search: string,
): SupplementRecord[] {
  const q = search.toLowerCase();
  return list.filter((s) => s.name.toLowerCase().includes(q));
}

/** The status badge: its word follows the availability, its colour also the active flag. */
export function supplementBadge(s: SupplementRecord): {
  word: "active" | "out_of_stock";
  good: boolean;
} {
  return {
    word: s.availability === "active" ? "active" : "out_of_stock",
    good: s.availability === "active" && s.is_active,
  };
}
