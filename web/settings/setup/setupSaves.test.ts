import { afterEach, describe, expect, it, vi } from "vitest";
import type { CashRegister } from "../../cash/useCashRegisterStore";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { categoriesApi } from "../../catalogue/categoriesApi";
import type { PrinterRecord } from "../../printing/printersApi";
import { useSettingsStore } from "../useSettingsStore";
import {
  openingBalanceValid,
  previewAmount,
  registerMethods,
  saveCashStep,
  linkedPrinterNames,
  saveKitchenStep,
  saveMenuStep,
} from "./setupSaves";
import { usePrintersStore } from "../../printing/usePrintersStore";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";

// The tests replace store operations; each starts from the stores as built.
const settingsAsBuilt = useSettingsStore.getState();
const printersAsBuilt = usePrintersStore.getState();
const catalogueAsBuilt = useCatalogueStore.getState();
const cashAsBuilt = useCashRegisterStore.getState();
afterEach(() => {
  vi.restoreAllMocks();
  useSettingsStore.setState(settingsAsBuilt, true);
  usePrintersStore.setState(printersAsBuilt, true);
  useCatalogueStore.setState(catalogueAsBuilt, true);
  useCashRegisterStore.setState(cashAsBuilt, true);
});

const station = (id: string, printerId?: string) => ({
  id,
  name: id,
  code: id.toUpperCase(),
  active: true,
  isDefault: false,
  displayOrder: 0,
  ...(printerId ? { printerId } : {}),
});

describe("wizard rules", () => {
  it.each([
    [1250.5, "", "before", false, "$1250.50"],
    [1250.5, " DA ", "after", true, "1250.50 DA"],
  ])("previews %d with %j %s space %s as %s", (n, symbol, position, space, text) => {
    expect(previewAmount(n, symbol, position, space)).toBe(text);
  });

  it.each([
    [
      ["cash", "card"],
      ["cash", "card"],
    ],
    ["cash, ewallet ,", ["cash", "ewallet"]],
    ["", ["cash"]],
    [undefined, ["cash"]],
  ])("reads the register's methods %j as %j", (accept, methods) => {
    expect(registerMethods(accept)).toEqual(methods);
  });

  it.each([
    ["0", true],
    ["12.5", true],
    ["-1", false],
    ["abc", false],
    [" ", false],
    ["1o0", false],
    ["0x10", false],
    ["1e3", false],
    ["12,50", true],
  ])("an opening balance of %j is valid: %s", (text, ok) => {
    expect(openingBalanceValid(text)).toBe(ok);
  });
});

describe("wizard saves", () => {
  it("gives two stations mapped to one system printer one new kitchen printer, by name, and clears an unassigned link", async () => {
    const printers: PrinterRecord[] = [];
    const addKitchenPrinter = vi.fn(async (p: Partial<PrinterRecord>) => {
      printers.push({ id: "p" + printers.length, type: "kitchen", ...p } as PrinterRecord);
      usePrintersStore.setState({ printers: [...printers] });
    });
    const updateStation = vi.fn(async () => true);
    usePrintersStore.setState({
      printers: [],
      kitchenStations: [station("grill"), station("bar"), station("pastry", "old")],
      addKitchenPrinter,
      updateStation,
    });
    await saveKitchenStep({ grill: "Kitchen-58", bar: " Kitchen-58 ", pastry: "" });
    expect(addKitchenPrinter).toHaveBeenCalledTimes(1);
    expect(addKitchenPrinter.mock.calls[0][0]).toMatchObject({
      name: "Kitchen-58",
      connection: "",
    });
    expect(updateStation.mock.calls).toEqual([
      ["grill", { printerId: "p0" }],
      ["bar", { printerId: "p0" }],
      ["pastry", { printerId: "" }],
    ]);
  });

  it("changes only the rows the user changed and keeps two printers of one name apart", async () => {
    const kitchen = (id: string) =>
      ({ id, type: "kitchen", name: "New Kitchen Printer" }) as PrinterRecord;
    const addKitchenPrinter = vi.fn(async () => {});
    const updateStation = vi.fn(async () => true);
    usePrintersStore.setState({
      printers: [kitchen("k1"), kitchen("k2")],
      kitchenStations: [station("grill", "k1"), station("bar", "k2"), station("pastry")],
      addKitchenPrinter,
      updateStation,
    });
    // Save & Continue with nothing touched, as when the stations loaded after the step opened.
    await saveKitchenStep({});
    // The bar row picked again as it stood; the pastry row linked by the user.
    await saveKitchenStep({ bar: "New Kitchen Printer", pastry: "New Kitchen Printer" });
    expect(addKitchenPrinter).not.toHaveBeenCalled();
    expect(updateStation.mock.calls).toEqual([["pastry", { printerId: "k2" }]]);
    expect(
      linkedPrinterNames(usePrintersStore.getState().kitchenStations, [kitchen("k1")]),
    ).toEqual({ grill: "New Kitchen Printer" });
  });

  it("writes name, methods and status of an existing register, never its balance, and nothing when unchanged", async () => {
    const updateRegister = vi.fn(async () => {});
    const syncRegisters = vi.fn(async () => {});
    useCashRegisterStore.setState({ updateRegister, syncRegisters });
    const register = {
      id: "r1",
      name: "Main",
      accept: ["cash"],
      currentBalance: 420,
      status: "active",
    } as CashRegister;
    await saveCashStep({ name: "Main", methods: ["cash"], balance: "" }, register);
    expect(updateRegister).not.toHaveBeenCalled();
    await saveCashStep({ name: " Front ", methods: ["cash", "card"], balance: "" }, register);
    expect(updateRegister).toHaveBeenCalledWith({
      id: "r1",
      name: "Front",
      accept: ["cash", "card"],
      status: "active",
    });
  });

  it("hands back only what failed, so a retry creates only that", async () => {
    const create = vi
      .spyOn(categoriesApi, "create")
      .mockResolvedValue({ id: "c-drinks", name: "Drinks" } as never);
    const addProduct = vi.fn(async (p: { name: string }) => {
      if (p.name === "Tea") throw new Error("refused");
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    useSettingsStore.setState({ syncData: vi.fn(async () => {}) });
    useCatalogueStore.setState({
      categories: [{ id: "c-food", name: "Food" } as never],
      addProduct: addProduct as never,
    });
    const error = await saveMenuStep(
      ["Drinks", "food"],
      [
        { name: "Cola", price: 3, category: "drinks" },
        { name: "Tea", price: 2, category: "Drinks" },
        { name: "Soup", price: 5, category: "Starters" },
      ],
    ).catch((e) => e);
    expect(error.message).toBe("Failed to save: Tea, Soup");
    expect(create).toHaveBeenCalledTimes(1);
    expect(error.pending).toEqual({
      categories: [],
      items: [
        { name: "Tea", price: 2, category: "Drinks" },
        { name: "Soup", price: 5, category: "Starters" },
      ],
    });
  });
});
