// The audit views' context: the translation, money and date formatters and one id-to-name map
// per kind of record, built from the stores the pages have loaded.
import { useMemo } from "react";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { useCustomerStore } from "../customers/useCustomerStore";
import { useExpenseStore } from "../expenses/useExpenseStore";
import { useInventoryStore } from "../inventory/useInventoryStore";
import { useLivreurStore } from "../livreurs/useLivreurStore";
import { usePosStore } from "../pos/state/usePosStore";
import { useUserStore } from "../shell/access/userStore";
import { clientId } from "../shell/clientId";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { useWaiterStore } from "../waiters/useWaiterStore";
import { lookupOf, makeAt, safeFormat, type AuditCtx } from "./auditLabels";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";
import { usePrintersStore } from "../printing/usePrintersStore";

export function useAuditCtx(): AuditCtx {
  const { t, language } = useTranslation();
  const { fmt } = useCurrency();
  const products = useCatalogueStore((s) => s.products);
  const categories = useCatalogueStore((s) => s.categories);
  const stations = usePrintersStore((s) => s.kitchenStations);
  const printers = usePrintersStore((s) => s.printers);
  const customers = useCustomerStore((s) => s.customers);
  const users = useUserStore((s) => s.users);
  const tables = usePosStore((s) => s.tables);
  const waiters = useWaiterStore((s) => s.waiters);
  const livreurs = useLivreurStore((s) => s.livreurs);
  const registers = useCashRegisterStore((s) => s.registers);
  const expenseCategories = useExpenseStore((s) => s.categories);
  const suppliers = useInventoryStore((s) => s.suppliers);
  const ingredients = useInventoryStore((s) => s.ingredients);

  const lookups = useMemo(
    () => ({
      products: lookupOf(
        products,
        (r) => r.id,
        (r) => r.name,
      ),
      categories: lookupOf(
        categories,
        (r) => r.id,
        (r) => r.name,
      ),
      kitchenStations: lookupOf(
        stations,
        (r) => r.id,
        (r) => r.name || r.code,
      ),
      kitchenPrinters: lookupOf(
        printers,
        (r) => r.id,
        (r) => r.name,
      ),
      customers: lookupOf(
        customers,
        (r) => r.id,
        (r) => r.name,
      ),
      users: lookupOf(
        users,
        (r) => r.id,
        (r) => r.name,
      ),
      tables: lookupOf(
        tables,
        (r) => r.id,
        (r) => r.label,
      ),
      waiters: lookupOf(
        waiters,
        (r) => r.id,
        (r) => r.name,
      ),
      livreurs: lookupOf(
        livreurs,
        (r) => r.id,
        (r) => r.name,
      ),
      cashRegisters: lookupOf(
        registers,
        (r) => r.id,
        (r) => r.name,
      ),
      expenseCategories: lookupOf(
        expenseCategories,
        (r) => r.id,
        (r) => r.name,
      ),
      suppliers: lookupOf(
        suppliers,
        (r) => r.id,
        (r) => r.name,
      ),
      ingredients: lookupOf(
        ingredients,
        (r) => r.id,
        (r) => r.name,
      ),
      orders: new Map<string, string>(),
      exercises: new Map<string, string>(),
    }),
    [
      products,
      categories,
      stations,
      printers,
      customers,
      users,
      tables,
      waiters,
      livreurs,
      registers,
      expenseCategories,
      suppliers,
      ingredients,
    ],
  );

  return useMemo(
    () => ({
      t,
      at: makeAt(t),
      fmt,
      formatDateTime: (value: unknown) => safeFormat(value, "PPp", language),
      lookups,
      rtl: language === "ar",
      currentTerminalId: clientId,
    }),
    [t, fmt, lookups, language],
  );
}
