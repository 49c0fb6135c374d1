import { describe, expect, it } from "vitest";
import {
  choiceFields,
  parsePortName,
  searchPrinters,
  systemPrinters,
  usbPrinters,
  networkPrinters,
} from "./drawerPrinters";

describe("spooler port names", () => {
  it.each([
    ["IP_10.0.0.5_9101", "10.0.0.5", 9101],
    ["socket://10.0.0.5:9101", "10.0.0.5", 9101],
    ["192.168.1.20", "192.168.1.20", 9100],
    ["IP_192.168.1.20", "192.168.1.20", 9100],
    ["USB001", "", 9100],
    ["", "", 9100],
  ])("%s", (portName, address, port) => {
    expect(parsePortName(portName)).toEqual({ address, port });
  });

  it("saves the address of a network port and an empty host for a USB one", () => {
    const [net, usb] = systemPrinters([
      { Name: "Kitchen", PortName: "IP_10.0.0.5_9101" },
      { Name: "Counter", PortName: "USB001" },
    ]);
    expect(choiceFields(net)).toEqual({
      cashDrawerAssociatedPrinterId: "sys:Kitchen",
      cashDrawerPrinterHost: "10.0.0.5",
      cashDrawerPrinterPort: 9101,
    });
    expect(choiceFields(usb)).toMatchObject({
      cashDrawerPrinterHost: "",
      cashDrawerPrinterPort: 9100,
    });
  });
});

describe("printer search", () => {
  const list = [
    ...networkPrinters([{ id: "p1", name: "Bar", ipAddress: "10.0.0.9", port: 9100 }]),
    ...systemPrinters(["Office"]),
    ...usbPrinters([{ id: "04b8:0202", name: "Epson" }]),
  ];

  it.each([
    ["usb", ["Epson"]],
    ["  BAR ", ["Bar"]],
    ["10.0.0", ["Bar"]],
    ["system", ["Office"]],
    ["", ["Bar", "Office", "Epson"]],
  ])("%j keeps %j", (search, names) => {
    expect(searchPrinters(list, search).map((p) => p.name)).toEqual(names);
  });
});
