import { pb } from "../shell/pb";

export const OCCUPY_ROUTE = "/api/tables/occupy";
export const RELEASE_IDLE_ROUTE = "/api/tables/release-idle";

export const tableClaimsApi = {
  /** Seats a free table for this terminal, or fails with `table_taken` and the stored status. */
  async occupy(tableId: string, orderId?: string): Promise<void> {
    await pb.send(OCCUPY_ROUTE, {
      method: "POST",
      body: { tableId, ...(orderId ? { orderId } : {}) },
    });
  },
  /** Frees those of the tables that no order on the server still keeps; answers the freed ids. */
  async releaseIdle(tableIds: string[]): Promise<string[]> {
    const answer = await pb.send<{ released?: string[] }>(RELEASE_IDLE_ROUTE, {
      method: "POST",
      body: { tableIds },
    });
    return answer.released ?? [];
  },
};
