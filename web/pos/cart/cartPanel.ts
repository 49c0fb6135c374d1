// What the cart panel shows of a line: its kitchen state and a picture the data server serves.
import { PLACEHOLDER_IMAGE } from "../../catalogue/picture";
import { sentQuantityOf, type CartLine } from "../orders/cartLines";

export type KitchenBadge =
  { kind: "sent" } | { kind: "partial"; sent: number; pending: number } | { kind: "pending" };

export function kitchenBadgeOf(
  line: Pick<CartLine, "quantity" | "kitchenStatus" | "sentQuantity">,
): KitchenBadge {
  const sent = sentQuantityOf(line);
  if (sent >= line.quantity && sent > 0) return { kind: "sent" };
  if (sent > 0) return { kind: "partial", sent, pending: line.quantity - sent };
  return { kind: "pending" };
}

/**
 * A picture saved through another address of the data server (another terminal's LAN name)
 * is fetched from the address this terminal uses.
 */
export function servedImage(url: string | undefined, serverBase: string): string {
  if (!url) return PLACEHOLDER_IMAGE;
  try {
    const image = new URL(url);
    const server = new URL(serverBase);
    if (image.host === server.host) return url;
    image.protocol = server.protocol;
    image.host = server.host;
    return image.toString();
  } catch {
    return url;
  }
}

export const COLLABORATOR_WINDOW_MS = 120_000;

/** Those seen on this order within the last two minutes. */
export function liveCollaborators(
  collaborators: Record<string, { name: string; lastSeen: number }> | undefined,
  now: number,
): { id: string; name: string }[] {
  return Object.entries(collaborators ?? {})
    .filter(([, c]) => now - c.lastSeen <= COLLABORATOR_WINDOW_MS)
    .map(([id, c]) => ({ id, name: c.name }));
}

/** The person in an `updatedBy` of "name:terminal". */
export const updatedByName = (updatedBy: string | undefined): string =>
  (updatedBy ?? "").split(":")[0];
