// The cart's loyalty figures and the local checks made before points are held on the server.

export interface LoyaltyView {
  available: number;
  earn: number;
  canRedeem: boolean;
}

export function loyaltyView(input: {
  points: number;
  redeemPoints: number;
  base: number;
  earnRate: number;
  minRedeemPoints: number;
}): LoyaltyView {
  const available = Math.max(0, (Number(input.points) || 0) - input.redeemPoints);
  return {
    available,
    earn: Math.floor(Math.max(0, input.base) * (Number(input.earnRate) || 0)),
    canRedeem: available > 0 && available >= (Number(input.minRedeemPoints) || 0),
  };
}

/**
 * Why a redemption cannot be asked for yet, or null. The server holds points for a stored
 * order, so a cart not yet saved once has nothing to hold them for.
 */
export function redeemRefusal(
  customerId: string | undefined,
  liveOrderId: string | null,
  typed: string,
): "no_order" | "invalid_points" | null {
  if (!customerId || !liveOrderId) return "no_order";
  const points = Math.floor(Number(typed));
  if (!Number.isFinite(points) || points <= 0) return "invalid_points";
  return null;
}
