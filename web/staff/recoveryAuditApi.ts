import type { RecordModel } from "pocketbase";
import { pb } from "../shell/pb";

const AUDIT = "password_recovery_audit";

/** One action on a member's recovery code, as the data server's recovery routes logged it. */
export interface RecoveryAuditRow {
  id: string;
  action: string;
  result: string;
  actorName: string;
  userName: string;
  created: string;
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");

export function toAuditRow(record: RecordModel): RecoveryAuditRow {
  return {
    id: record.id,
    action: text(record.action),
    // The schema file names the outcome `outcome`; either spelling is read.
    result: text(record.result) || text(record.outcome),
    actorName: text(record.actor_name),
    userName: text(record.user_name),
    created: text(record.created),
  };
}

export const recoveryAuditApi = {
  /** The member's newest rows first, one page, with how many the data server holds in all. */
  async listForMember(
    userId: string,
    perPage: number,
  ): Promise<{ rows: RecoveryAuditRow[]; totalRows: number }> {
    const page = await pb.collection(AUDIT).getList(1, perPage, {
      filter: pb.filter("user = {:user}", { user: userId }),
      sort: "-created",
      requestKey: null,
    });
    return { rows: page.items.map(toAuditRow), totalRows: page.totalItems };
  },
};
