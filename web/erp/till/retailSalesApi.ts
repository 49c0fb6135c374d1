// Held and completed retail sales (`erp_sales`) and what the till reads on opening.
import { cashRegistersApi } from "../../cash/cashRegistersApi";
import { list, text } from "../../shell/recordFields";
import { useUserStore } from "../../shell/access/userStore";
import { pb } from "../../shell/pb";
import { settingsApi } from "../../settings/settingsApi";
import { newHoldKey } from "./clientKey";
import type { CartLine, TillTax } from "./useRetailTillStore";

export interface TillRegister {
  id: string;
  name: string;
  accept: string[];
}

export interface HeldSale {
  id: string;
  label: string;
  items: CartLine[];
  created: string;
}

const sales = () => pb.collection("erp_sales");

const toHeld = (r: Record<string, unknown>): HeldSale => ({
  id: text(r.id),
  label: text(r.suspended_label),
  items: list<CartLine>(r.items),
  created: text(r.created),
});

export const retailSalesApi = {
  async park(label: string, lines: CartLine[], total: number, registerId: string) {
    const user = useUserStore.getState().currentUser;
    await sales().create({
      status: "suspended",
      client_key: newHoldKey(),
      suspended_label: label,
      items: lines,
      total,
      register_id: registerId,
      cashier_id: user?.id ?? "",
      cashier_name: user?.name ?? "",
    });
  },
  async listHeld(): Promise<HeldSale[]> {
    const records = await sales().getFullList({
      filter: 'status = "suspended"',
      sort: "-created",
      requestKey: null,
    });
    return records.map(toHeld);
  },
  getOne: async (id: string) => toHeld(await sales().getOne(id, { requestKey: null })),
  discard: (id: string) => sales().delete(id),
};

/** Active registers by name, each with the methods it takes ("cash" alone when none). */
export async function loadTillRegisters(): Promise<TillRegister[]> {
  try {
    return (await cashRegistersApi.getAll())
      .filter((r) => r.isActive)
      .map((r) => ({ id: r.id, name: r.name, accept: r.accept.length ? r.accept : ["cash"] }));
  } catch {
    return [];
  }
}

/** The tax and the business name from the shared settings record. */
export async function loadTillSettings(): Promise<{ tax: TillTax; businessName: string }> {
  try {
    const record = await settingsApi.get();
    let invoice: unknown = record.invoiceSettings;
    if (typeof invoice === "string") invoice = JSON.parse(invoice);
    const settings = (invoice && typeof invoice === "object" ? invoice : {}) as Record<
      string,
      unknown
    >;
    const rate =
      typeof settings.taxRate === "number" && settings.taxRate > 0 ? settings.taxRate : 0;
    const name =
      "restaurantName" in record ? text(record.restaurantName) : text(record.businessName);
    return { tax: { rate, enabled: settings.showTax !== false }, businessName: name };
  } catch {
    return { tax: { rate: 0, enabled: false }, businessName: "" };
  }
}
