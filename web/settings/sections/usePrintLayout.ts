import {
  normalizePrintConfigs,
  type PrintConfig,
  type PrintKind,
} from "../../printing/printConfig";
import { useSettingsStore } from "../useSettingsStore";

/** Writes one field of a layout: the normalised configuration with that field changed. */
export function usePrintLayout(kind: PrintKind) {
  const printConfigs = useSettingsStore((s) => s.printConfigs);
  const setPrintConfigs = useSettingsStore((s) => s.setPrintConfigs);
  const config = normalizePrintConfigs(printConfigs)[kind];
  const set = (field: string, value: unknown) =>
    void setPrintConfigs(kind, { ...config, [field]: value } as PrintConfig);
  return { config, set };
}
