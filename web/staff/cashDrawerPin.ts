import { pb } from "../shell/pb";

/**
 * Stores a member's cash-drawer PIN; the data server keeps only its hash and never answers it
 * back. Without `userId` the PIN is the signed-in member's own. Failures are raised.
 */
export async function setPin(pin: string, userId?: string): Promise<void> {
  const body: Record<string, unknown> = { pin };
  if (userId) body.userId = userId;
  await pb.send("/api/cash-drawer/set-pin", { method: "POST", body, requestKey: null });
}
