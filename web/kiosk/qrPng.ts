import QRCode from "qrcode";

/**
 * A PNG data URL of a QR code of `text` (level M, 8 pixels a module, a quiet zone of 4 modules),
 * or null for an empty text or a failure: the ticket then prints without a code.
 */
export async function generateQrPngDataUrl(text: string): Promise<string | null> {
  if (!text) return null;
  try {
    return await QRCode.toDataURL(text, {
      errorCorrectionLevel: "M",
      scale: 8,
      margin: 4,
      color: { dark: "#000000ff", light: "#ffffffff" },
    });
  } catch (error) {
    console.error("[QR] generateQrPngDataUrl failed:", error);
    return null;
  }
}
