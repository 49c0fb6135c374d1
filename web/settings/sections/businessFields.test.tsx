// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deliveryZonesApi } from "../deliveryZonesApi";
import { useBusinessStore } from "../useBusinessStore";
import { ZonesList } from "./BusinessLists";
import { BlurField } from "./businessFields";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("a field that commits on leaving it", () => {
  it.each([
    ["a text left as stored", "Casablanca", null, false],
    ["a changed text", "Casablanca", "Rabat", true],
    ["a number left as stored", 12, null, true],
    ["a changed number", 12, "15", true],
    ["an empty number field left empty", null, null, false],
  ] as const)("%s: commits %s", (_name, stored, typed, commits) => {
    const onCommit = vi.fn();
    render(<BlurField label="Field" stored={stored} onCommit={onCommit} testId="field" />);
    const field = screen.getByTestId("field");
    if (typed !== null) fireEvent.change(field, { target: { value: typed } });
    fireEvent.blur(field);
    if (commits) expect(onCommit).toHaveBeenCalledExactlyOnceWith(typed ?? String(stored));
    else expect(onCommit).not.toHaveBeenCalled();
  });
});

describe("a delivery zone's row", () => {
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    useBusinessStore.setState({
      zones: [{ id: "z1", name: "Centre", fee: 10, radiusKm: 3, isActive: true } as never],
    });
  });

  it("shows the saved name again when the data server refuses the new one", async () => {
    let refuse = () => {};
    vi.spyOn(deliveryZonesApi, "update").mockImplementation(
      () => new Promise((_resolve, reject) => (refuse = () => reject(new Error("offline")))),
    );
    render(<ZonesList />);
    const [name] = screen.getAllByRole("textbox", { name: "Zone name" });
    fireEvent.change(name, { target: { value: "Downtown" } });
    fireEvent.blur(name);
    expect((name as HTMLInputElement).value).toBe("Downtown");
    refuse();
    await waitFor(() => expect((name as HTMLInputElement).value).toBe("Centre"));
    expect(useBusinessStore.getState().zones[0].name).toBe("Centre");
  });

  it("puts the saved fee back too", async () => {
    vi.spyOn(deliveryZonesApi, "update").mockRejectedValue(new Error("offline"));
    render(<ZonesList />);
    const fee = screen.getByRole("spinbutton", { name: "Delivery fee" });
    fireEvent.change(fee, { target: { value: "25" } });
    fireEvent.blur(fee);
    await waitFor(() => expect(deliveryZonesApi.update).toHaveBeenCalledWith("z1", { fee: 25 }));
    await waitFor(() => expect((fee as HTMLInputElement).value).toBe("10"));
  });
});
