// Writing menu files: the export of the current menu, the example template, and saving either
// into Downloads (desktop host) or as a browser download.
import { fs, isDesktopHost, path } from "../shell/bridge";
import { readAsDataUrl } from "../shell/imageData";
import { messageOf } from "../shell/errorMessage";
import { getTranslator, useLanguageStore } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import { useSettingsStore } from "../settings/useSettingsStore";
import { categoriesApi, type CategoryRecord } from "./categoriesApi";
import { MENU_EXAMPLE } from "./menuExample";
import { productsApi, type ProductRecord } from "./productsApi";

export type SaveMenuFileResult =
  | { ok: true; runtime: "desktop"; path: string }
  | { ok: true; runtime: "browser" }
  | { ok: false; message: string };

export const MENU_FILE_SCHEMA = "./menu-import.schema.json";
const OBJECT_URL_LIFETIME_MS = 30_000;
const PICTURE_FETCHES = 4;

export function menuFileText(document: unknown): string {
  return JSON.stringify(document, null, 2) + "\n";
}

export function saveMenuFile(
  content: unknown,
  fileName: string,
  inHost: boolean = isDesktopHost,
): Promise<SaveMenuFileResult> {
  return saveTextFile(menuFileText(content), fileName, "application/json;charset=utf-8", inHost);
}

/** A text file into Downloads on the desktop host, else as a browser download. */
export async function saveTextFile(
  text: string,
  fileName: string,
  type: string,
  inHost: boolean = isDesktopHost,
): Promise<SaveMenuFileResult> {
  if (inHost) {
    try {
      await fs.writeTextFile(fileName, text, "Download");
    } catch (error) {
      return { ok: false, message: messageOf(error) };
    }
    let saved = fileName;
    try {
      saved = await path.join(await path.resolveDirectory("Download"), fileName);
    } catch {
      // The file is written; only its full path could not be told.
    }
    return { ok: true, runtime: "desktop", path: saved };
  }
  try {
    const blob = new Blob([text], { type });
    const url = URL.createObjectURL(blob);
    const link = document.createElement("a");
    link.href = url;
    link.download = fileName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
    return { ok: true, runtime: "browser" };
  } catch (error) {
    return { ok: false, message: messageOf(error) };
  }
}

/** An unpriced placeholder: created inactive at price 1 by an import. */
function isPlaceholder(p: ProductRecord): boolean {
  return !p.isActive && p.price === 1;
}

const bySortThenName = (locale?: string) => (a: { sortOrder: number; name: string }, b: typeof a) =>
  (a.sortOrder || 0) - (b.sortOrder || 0) || a.name.localeCompare(b.name, locale);

/** The export document; `pictures` holds the data URI of each product whose picture was read. */
export function buildMenuExport(
  products: readonly ProductRecord[],
  categories: readonly CategoryRecord[],
  pictures: ReadonlyMap<string, string>,
  restaurantName: string,
  currencySymbol: string,
  locale?: string,
): Record<string, unknown> {
  const grouped = new Map<string, ProductRecord[]>();
  for (const p of products) {
    if (!p.name.trim()) continue;
    const list = grouped.get(p.category) ?? [];
    list.push(p);
    grouped.set(p.category, list);
  }
  const sort = bySortThenName(locale);
  const out: Record<string, unknown> = { $schema: MENU_FILE_SCHEMA };
  if (restaurantName.trim()) out.restaurant = { name: restaurantName.trim() };
  if (currencySymbol.trim()) out.currency = currencySymbol.trim();
  out.categories = categories
    .filter((c) => c.name.trim())
    .sort(sort)
    .map((c) => ({
      name: c.name,
      products: [...(grouped.get(c.id) ?? [])].sort(sort).map((p) => exportedProduct(p, pictures)),
    }));
  return out;
}

function exportedProduct(p: ProductRecord, pictures: ReadonlyMap<string, string>) {
  const out: Record<string, unknown> = {
    name: p.name,
    price: Number.isFinite(p.price) && !isPlaceholder(p) ? p.price : null,
  };
  if (p.description.trim()) out.description = p.description.trim();
  if (p.priceText.trim()) out.price_text = p.priceText.trim();
  if (p.needsReview) out.needs_review = true;
  const variants = p.variants
    .filter((v) => typeof v.name === "string" && v.name.trim() && Number.isFinite(v.price))
    .filter((v) => v.price > 0)
    .map((v) => ({ name: v.name.trim(), price: v.price }));
  if (variants.length > 0) out.variants = variants;
  const picture = pictures.get(p.id);
  if (picture) out.image = picture;
  return out;
}

async function readPicture(image: string): Promise<string> {
  if (image.startsWith("data:")) return image;
  const answer = await fetch(image);
  if (!answer.ok) throw new Error(`HTTP ${answer.status}`);
  return readAsDataUrl(await answer.blob());
}

/** The products' pictures as data URIs, a few fetches at a time; unreadable ones are left out. */
export async function readMenuPictures(
  products: readonly ProductRecord[],
): Promise<Map<string, string>> {
  const pictures = new Map<string, string>();
  const queue = products.filter((p) => p.id && p.image);
  let next = 0;
  const worker = async () => {
    while (next < queue.length) {
      const product = queue[next++];
      try {
        pictures.set(product.id, await readPicture(product.image!));
      } catch (error) {
        console.warn(`[menu export] picture of product ${product.id} left out:`, error);
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(PICTURE_FETCHES, queue.length) }, worker));
  return pictures;
}

const translator = () => getTranslator(useLanguageStore.getState().language);

export async function exportMenuJson(): Promise<void> {
  const t = translator();
  try {
    const [products, categories] = await Promise.all([
      productsApi.getAll(),
      categoriesApi.getAll(),
    ]);
    if (products.length === 0 && categories.length === 0) {
      toastError(
        t("products.error", "Error"),
        t("products.export_menu_empty", "There are no products to export."),
      );
      return;
    }
    const pictures = await readMenuPictures(products);
    const { restaurantInfo, currencySymbol } = useSettingsStore.getState();
    const menu = buildMenuExport(
      products,
      categories,
      pictures,
      restaurantInfo.name ?? "",
      currencySymbol ?? "",
    );
    const day = new Date().toISOString().slice(0, 10);
    const saved = await saveMenuFile(menu, `menu-export-${day}.json`);
    announceSaved(
      saved,
      (path) => t("products.menu_exported_to", "Menu exported to {{path}}", { path }),
      t("products.menu_exported", "Menu exported as JSON."),
    );
  } catch (error) {
    toastError(t("products.error", "Error"), messageOf(error));
  }
}

export async function downloadMenuExample(): Promise<void> {
  const t = translator();
  const saved = await saveMenuFile(MENU_EXAMPLE, "menu-example.json");
  announceSaved(
    saved,
    (path) => t("products.menu_example_saved_to", "Example template saved to {{path}}", { path }),
    t("products.menu_example_downloaded", "Example template downloaded as menu-example.json"),
  );
}

/** Tells where a menu file went: its path on the desktop host, a download in a browser. */
function announceSaved(
  saved: SaveMenuFileResult,
  savedTo: (path: string) => string,
  downloaded: string,
): void {
  const t = translator();
  if (!saved.ok) {
    toastError(t("products.error", "Error"), saved.message);
    return;
  }
  toast({
    title: t("products.success", "Success"),
    description: saved.runtime === "desktop" ? savedTo(saved.path) : downloaded,
  });
}
