// The customer list's search, birthday range and paging; no React here.
import type { Customer } from "./useCustomerStore";

export const CUSTOMERS_PER_PAGE = 10;

/** Month and day compared in the year 2000, so that every year's birthday lines up. */
function monthDay(date: Date): number {
  return new Date(2000, date.getMonth(), date.getDate()).getTime();
}

/** Whether a birthday falls in the range, the range wrapping over the new year when it must. */
export function birthdayInRange(birthDate: string | undefined, from: Date, to: Date): boolean {
  if (!birthDate) return false;
  const birthday = new Date(birthDate);
  if (Number.isNaN(birthday.getTime())) return false;
  const day = monthDay(birthday);
  const start = monthDay(from);
  const end = monthDay(to);
  return start <= end ? day >= start && day <= end : day >= start || day <= end;
}

export function filterCustomers(
  customers: readonly Customer[],
  search: string,
  range?: { from?: Date; to?: Date },
): Customer[] {
  const needle = search.toLowerCase();
  return customers.filter((c) => {
    if (search && !c.name.toLowerCase().includes(needle) && !(c.phone ?? "").includes(search))
      return false;
    if (range?.from && range.to) return birthdayInRange(c.birthDate, range.from, range.to);
    return true;
  });
}

export function pageWindow(page: number, total: number, perPage = CUSTOMERS_PER_PAGE) {
  return {
    start: Math.min((page - 1) * perPage + 1, total),
    end: Math.min(page * perPage, total),
    pages: Math.max(1, Math.ceil(total / perPage)),
  };
}

export const initials = (name: string) => name.trim().slice(0, 2).toUpperCase();
