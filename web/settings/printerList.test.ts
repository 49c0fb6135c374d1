import { describe, expect, it } from "vitest";
import { isSilentDiscoveryError, normalizePrinterList, printerNames } from "./printerList";

describe("system printer list", () => {
  it.each([
    ['{"Name":"POS-80"}', [{ Name: "POS-80" }]],
    ['[{"Name":"A"},{"Name":"B"}]', [{ Name: "A" }, { Name: "B" }]],
    ["oops", []],
    [42, []],
    [null, []],
    [["Kitchen"], ["Kitchen"]],
    [{ id: "usb-1" }, [{ id: "usb-1" }]],
  ])("%j normalises to %j", (answer, expected) => {
    expect(normalizePrinterList(answer)).toEqual(expected);
  });

  it("names entries by text, Name, name or id, dropping blanks and repeats", () => {
    expect(
      printerNames(["A", { Name: "B" }, { name: "C" }, { id: "D" }, { Name: " " }, "A", { x: 1 }]),
    ).toEqual(["A", "B", "C", "D"]);
  });

  it("keeps quiet about discovery the host does not offer", () => {
    expect(isSilentDiscoveryError("Bluetooth is only supported on mobile")).toBe(true);
    expect(
      isSilentDiscoveryError("Command plugin:printer|get_usb_printers not allowed by ACL"),
    ).toBe(true);
    expect(isSilentDiscoveryError("Not allowed by ACL")).toBe(true);
    expect(isSilentDiscoveryError("device busy")).toBe(false);
  });
});
