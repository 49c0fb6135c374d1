// Saved closures. The data server computes and stores a closure's figures itself; a record is
// created through the closures route and never updated.
import type { RecordModel } from "pocketbase";
import { jsonObject } from "../shell/recordFields";
import { readDayFigures, type DayFigures } from "../printing/dayFigures";
import { pb } from "../shell/pb";

export const CLOSURES_ROUTE = "/api/reports/closures";

export interface Snapshot {
  id: string;
  reportFrom: string;
  reportTo: string;
  registerId: string;
  registerName: string;
  userName: string;
  methods: string[];
  openingCash: number;
  closingCash: number;
  grossSales: number;
  refunds: number;
  netSales: number;
  totalEncaissement: number;
  totalDecaissement: number;
  supplierPayments: number;
  expenses: number;
  otherDecaissement: number;
  totalWaste: number;
  expectedCash: number;
  netTotal: number;
  difference: number;
  totalTransactions: number;
  pendingTotal: number;
  pendingOrders: number;
  partialOrders: number;
  partialRemaining: number;
  outstandingCredit: number;
  /** The drawer's cash in and out; the expected cash is the opening and these. */
  drawerCashIn: number;
  drawerCashOut: number;
  /** What came in by each tender method; closures saved before it was kept read zeros. */
  takings: { cash: number; card: number; ewallet: number };
  /** The day's figures the server stored as it saved the closure; null on older closures. */
  figures: DayFigures | null;
  createdBy: string;
  created: string;
  updated: string;
}

/** What a save sends: the filters and the two cash amounts; the figures are the server's. */
export interface ClosureRequest {
  from: Date;
  to: Date;
  registerId: string;
  userName: string;
  methods: readonly string[];
  /** Left out, the closure opens with the float of the range's shifts. */
  openingCash?: number;
  closingCash: number;
}

type Row = Record<string, unknown>;

const text = (v: unknown): string => (typeof v === "string" ? v : v == null ? "" : String(v));
function amount(v: unknown): number {
  if (typeof v === "number") return Number.isFinite(v) ? v : 0;
  if (typeof v === "string" && v.trim() !== "") {
    const n = Number(v);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}
function methodList(v: unknown): string[] {
  if (Array.isArray(v)) return v.map(text);
  if (typeof v === "string" && v.trim() !== "") {
    try {
      const parsed: unknown = JSON.parse(v);
      return Array.isArray(parsed) ? parsed.map(text) : [];
    } catch {
      return [];
    }
  }
  return [];
}

// Stored with the closure; a closure saved before they were kept has none.
function storedFigures(v: unknown): DayFigures | null {
  const figures = jsonObject(v);
  return Object.keys(figures).length > 0 ? readDayFigures(figures) : null;
}

function takingsOf(v: unknown): Snapshot["takings"] {
  const o = v && typeof v === "object" ? (v as Row) : {};
  return { cash: amount(o.cash), card: amount(o.card), ewallet: amount(o.ewallet) };
}

const NUMBERS = {
  openingCash: "opening_cash",
  closingCash: "closing_cash",
  grossSales: "gross_sales",
  refunds: "refunds",
  netSales: "net_sales",
  totalEncaissement: "total_encaissement",
  totalDecaissement: "total_decaissement",
  supplierPayments: "supplier_payments",
  expenses: "expenses",
  otherDecaissement: "other_decaissement",
  totalWaste: "total_waste",
  expectedCash: "expected_cash",
  netTotal: "net_total",
  difference: "difference",
  totalTransactions: "total_transactions",
  pendingTotal: "pending_total",
  pendingOrders: "pending_orders",
  partialOrders: "partial_orders",
  partialRemaining: "partial_remaining",
  outstandingCredit: "outstanding_credit",
  drawerCashIn: "drawer_cash_in",
  drawerCashOut: "drawer_cash_out",
} as const;

export function toSnapshot(record: RecordModel | Row): Snapshot {
  const r = record as Row;
  const figures = Object.fromEntries(
    Object.entries(NUMBERS).map(([key, field]) => [key, amount(r[field])]),
  ) as Record<keyof typeof NUMBERS, number>;
  return {
    id: text(r.id),
    reportFrom: text(r.report_from),
    reportTo: text(r.report_to),
    registerId: text(r.register_id),
    registerName: text(r.register_name),
    userName: text(r.user_name),
    methods: methodList(r.methods),
    ...figures,
    takings: takingsOf(r.takings),
    figures: storedFigures(r.figures),
    createdBy: text(r.created_by),
    created: text(r.created),
    updated: text(r.updated),
  };
}

const snapshots = () => pb.collection("zreport_snapshots");
/** The data server's own date-time text: the ISO text with its "T" as a blank. */
const stored = (iso: string) => iso.replace("T", " ");

export const zreportSnapshotsApi = {
  async getByRange(from: string, to: string): Promise<Snapshot[]> {
    const rows = await snapshots().getFullList({
      filter: pb.filter("report_from >= {:from} && report_from <= {:to}", {
        from: stored(from),
        to: stored(to),
      }),
      sort: "-created",
      requestKey: null,
    });
    return rows.map(toSnapshot);
  },

  async getBySavedRange(from: string, to: string): Promise<Snapshot[]> {
    const rows = await snapshots().getFullList({
      filter: pb.filter("created >= {:from} && created <= {:to}", {
        from: stored(from),
        to: stored(to),
      }),
      sort: "-created",
      requestKey: null,
    });
    return rows.map(toSnapshot);
  },

  async getRecent(limit = 50): Promise<Snapshot[]> {
    const page = await snapshots().getList(1, limit, { sort: "-created", requestKey: null });
    return page.items.map(toSnapshot);
  },

  async getById(id: string): Promise<Snapshot> {
    return toSnapshot(await snapshots().getOne(id, { requestKey: null }));
  },

  /** Saves a closure: the server takes the figures from the same aggregation as the screen. */
  async create(request: ClosureRequest): Promise<Snapshot> {
    const record = await pb.send(CLOSURES_ROUTE, {
      method: "POST",
      body: {
        from: request.from.toISOString(),
        to: request.to.toISOString(),
        registerId: request.registerId,
        userName: request.userName,
        methods: request.methods,
        openingCash: request.openingCash,
        closingCash: request.closingCash,
      },
      requestKey: null,
    });
    return toSnapshot(record);
  },

  async delete(id: string): Promise<void> {
    await snapshots().delete(id, { requestKey: null });
  },
};
