// The audit views' context: the translation, money and date formatters and one id-to-name map
// per kind of record, built from the stores the shell has loaded. Areas whose stores come later
// (expense categories, suppliers, ingredients) plug their maps in through `registerAuditLookup`.
import { useMemo, useSyncExternalStore } from "react";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { useCustomerStore } from "../customers/useCustomerStore";
import { useLivreurStore } from "../livreurs/useLivreurStore";
import { usePosStore } from "../pos/usePosStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useUserStore } from "../shell/access/userStore";
import { clientId } from "../shell/clientId";
import { useCurrency } from "../shell/format";
import { useTranslation } from "../shell/i18n";
import { useWaiterStore } from "../waiters/useWaiterStore";
import {
  lookupOf,
  makeAt,
  safeFormat,
  type AuditCtx,
  type Lookup,
  type LookupName,
} from "./auditLabels";

type Source = { subscribe: (listener: () => void) => () => void; read: () => Lookup };

const registered = new Map<LookupName, Source>();
const listeners = new Set<() => void>();
let version = 0;

/** Lets an area's store feed one of the maps (its subscription and its current map). */
export function registerAuditLookup(name: LookupName, source: Source): void {
  registered.set(name, source);
  version++;
  listeners.forEach((l) => l());
}

function subscribeRegistered(listener: () => void) {
  listeners.add(listener);
  const stops = [...registered.values()].map((s) => s.subscribe(listener));
  return () => {
    listeners.delete(listener);
    stops.forEach((stop) => stop());
  };
}

let snapshot = { version: -1, maps: {} as Partial<Record<LookupName, Lookup>> };
function registeredMaps() {
  const maps: Partial<Record<LookupName, Lookup>> = {};
  for (const [name, source] of registered) maps[name] = source.read();
  const same =
    snapshot.version === version &&
    Object.keys(maps).every((k) => maps[k as LookupName] === snapshot.maps[k as LookupName]);
  if (!same) snapshot = { version, maps };
  return snapshot.maps;
}

export function useAuditCtx(): AuditCtx {
  const { t, language } = useTranslation();
  const { fmt } = useCurrency();
  const products = useSettingsStore((s) => s.products);
  const categories = useSettingsStore((s) => s.categories);
  const stations = useSettingsStore((s) => s.kitchenStations);
  const printers = useSettingsStore((s) => s.printers);
  const customers = useCustomerStore((s) => s.customers);
  const users = useUserStore((s) => s.users);
  const tables = usePosStore((s) => s.tables);
  const waiters = useWaiterStore((s) => s.waiters);
  const livreurs = useLivreurStore((s) => s.livreurs);
  const registers = useCashRegisterStore((s) => s.registers);
  const others = useSyncExternalStore(subscribeRegistered, registeredMaps);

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
      orders: new Map<string, string>(),
      exercises: new Map<string, string>(),
      ...others,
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
      others,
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
