const ARABIC_BLOCK = /[\u0600-\u06FF]/;

export function hasArabic(text: string | null | undefined): boolean {
  return !!text && ARABIC_BLOCK.test(text);
}

export const isAndroid: boolean =
  typeof navigator !== "undefined" && navigator.userAgent.toLowerCase().includes("android");
