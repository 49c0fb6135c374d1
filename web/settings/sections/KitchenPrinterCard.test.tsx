// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import type { PrinterRecord } from "../../printing/printersApi";
import { useLanguageStore } from "../../i18n/translation";
import { KitchenPrinterCard } from "./KitchenPrinterCard";

afterEach(cleanup);

const printer = { id: "p1", name: "Grill", connection: "network", port: 9100, copies: 1 };

it("keeps a port typed while the address's save was answered", () => {
  useLanguageStore.setState({ language: "en" });
  const onUpdate = vi.fn(async () => {});
  const card = (record: Partial<PrinterRecord>) => (
    <KitchenPrinterCard
      printer={record as PrinterRecord}
      systemPrinters={[]}
      onUpdate={onUpdate}
      onRemove={async () => {}}
    />
  );
  const { rerender } = render(card(printer));
  fireEvent.click(screen.getByTestId("kitchen-printer-toggle"));
  const ip = screen.getByTestId("kitchen-printer-ip") as HTMLInputElement;
  const port = screen.getByTestId("kitchen-printer-port") as HTMLInputElement;
  fireEvent.change(ip, { target: { value: "127.0.0.1" } });
  fireEvent.blur(ip);
  fireEvent.change(port, { target: { value: "12345" } });
  // The address's save comes back while the port is still being typed.
  rerender(card({ ...printer, ipAddress: "127.0.0.1" }));
  expect(port.value).toBe("12345");
  fireEvent.blur(port);
  expect(onUpdate).toHaveBeenLastCalledWith("p1", expect.objectContaining({ port: 12345 }));
});
