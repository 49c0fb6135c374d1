import { describe, expect, it } from "vitest";
import {
  contactKeyAction,
  matchingCustomer,
  phoneStatus,
  pressPhoneKey,
  slideFrom,
  typedPhone,
} from "./deliveryContact";

describe("the phone field", () => {
  it.each([
    ["+33 6-12 34", "+3361234"],
    ["06 12-34-56-78", "0612345678"],
    ["++212", "+212"],
    ["12+34", "1234"],
    ["abc", ""],
  ])("typing %j keeps %j", (typed, kept) => {
    expect(typedPhone(typed)).toBe(kept);
  });

  it.each([
    ["06", "7", "067"],
    ["06", "+", "+06"],
    ["+06", "+", "+06"],
    ["+06", "delete", "+0"],
    ["", "delete", ""],
  ])("the keypad on %j with %j gives %j", (phone, key, out) => {
    expect(pressPhoneKey(phone, key)).toBe(out);
  });

  it.each([
    ["", "hint"],
    ["+", "hint"],
    ["12345678", "too_short"],
    ["+212 612 345", "valid"],
  ])("%j is %s", (phone, status) => {
    expect(phoneStatus(phone)).toBe(status);
  });

  it("finds the first active customer from 6 digits, by the last 9 when both have them", () => {
    const customers = [
      { id: "off", phone: "0612345678", status: "inactive" },
      { id: "on", phone: "+33 6 12 34 56 78", status: "active" },
      { id: "short", phone: "123456" },
    ];
    expect(matchingCustomer("0612345678", customers)?.id).toBe("on");
    expect(matchingCustomer("12345", customers)).toBeNull();
    expect(matchingCustomer("123456", customers)?.id).toBe("short");
  });
});

describe("the contact dialog's keys", () => {
  const valid = { phone: "0612345678", address: "" };
  it.each([
    ["phone", "Enter", valid, "to_address"],
    ["phone", "Enter", { phone: "0612", address: "" }, null],
    ["phone", "Escape", valid, "skip"],
    ["address", "Enter", { phone: "", address: "  " }, null],
    ["address", "Enter", { phone: "", address: "1 Rue" }, "to_name"],
    ["address", "Escape", { phone: "", address: "" }, "to_name"],
    ["name", "Enter", valid, "finish_with_name"],
    ["name", "Escape", valid, "finish_without_name"],
    ["name", "Tab", valid, null],
  ] as const)("%s + %s → %s", (step, key, state, action) => {
    expect(contactKeyAction(step, key, state)).toBe(action);
  });

  it.each([
    [true, false, false, 36],
    [false, false, false, -36],
    [true, true, false, -36],
    [false, true, false, 36],
    [true, false, true, 0],
  ])("forward %s, rtl %s, reduced %s slides from %i px", (forward, rtl, reduced, px) => {
    expect(slideFrom(forward, rtl, reduced)).toBe(px);
  });
});
