import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import {
  normalizePrintConfigs,
  type PrintConfig,
  type PrintConfigs,
} from "../../printing/printConfig";
import { useSettingsStore } from "../useSettingsStore";
import { LayoutAutosave, type SaveStatus } from "./layoutAutosave";

export type LayoutDocument = "receipt" | "invoice" | "kitchen";
export const LAYOUT_DOCUMENTS: readonly LayoutDocument[] = ["receipt", "invoice", "kitchen"];

interface LayoutContextValue {
  configs: PrintConfigs;
  draftConfigs: PrintConfigs;
  updateDraftConfig(type: LayoutDocument, partial: Partial<PrintConfig>): void;
  saveStatus: SaveStatus;
  forceRetrySave(): void;
}

const LayoutContext = createContext<LayoutContextValue | null>(null);

export function useLayoutConfig(): LayoutContextValue {
  const value = useContext(LayoutContext);
  if (!value) throw new Error("useLayoutConfig must be used within LayoutProvider");
  return value;
}

const storedConfigs = () => normalizePrintConfigs(useSettingsStore.getState().printConfigs);

/** The drafts of the three layouts this page edits, saved to the device settings as they change. */
export function LayoutProvider({ children }: { children: ReactNode }) {
  const stored = useSettingsStore((s) => s.printConfigs);
  const configs = useMemo(() => normalizePrintConfigs(stored), [stored]);
  const [draftConfigs, setDrafts] = useState<PrintConfigs>(configs);
  const [saveStatus, setSaveStatus] = useState<SaveStatus>("idle");
  const drafts = useRef(draftConfigs);
  const dirty = useRef(false);

  const autosave = useMemo(
    () =>
      new LayoutAutosave(
        async () => {
          const { setPrintConfigs } = useSettingsStore.getState();
          for (const type of LAYOUT_DOCUMENTS) await setPrintConfigs(type, drafts.current[type]);
        },
        setSaveStatus,
        () => {
          // The controls then show what the normaliser reads back (an invoice stays A4).
          dirty.current = false;
          drafts.current = storedConfigs();
          setDrafts(drafts.current);
        },
      ),
    [],
  );

  useEffect(() => {
    if (dirty.current) return;
    drafts.current = configs;
    setDrafts(configs);
  }, [configs]);

  const value = useMemo<LayoutContextValue>(
    () => ({
      configs,
      draftConfigs,
      saveStatus,
      updateDraftConfig(type, partial) {
        drafts.current = { ...drafts.current, [type]: { ...drafts.current[type], ...partial } };
        dirty.current = true;
        setDrafts(drafts.current);
        autosave.edit();
      },
      forceRetrySave: () => autosave.saveNow(),
    }),
    [configs, draftConfigs, saveStatus, autosave],
  );
  return <LayoutContext.Provider value={value}>{children}</LayoutContext.Provider>;
}
