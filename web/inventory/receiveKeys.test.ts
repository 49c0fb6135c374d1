import { describe, expect, it } from "vitest";
import { focusAfterRemoval, lineKeyAction, type KeyPress, type LineField } from "./receiveKeys";

describe("receive line keys", () => {
  it.each<[LineField, KeyPress, ReturnType<typeof lineKeyAction>]>([
    ["qty", { key: "Enter" }, { kind: "focus", field: "cost", step: 0 }],
    ["cost", { key: "Enter" }, { kind: "focus", field: "quick", step: 0 }],
    ["qty", { key: "ArrowDown" }, { kind: "focus", field: "qty", step: 1 }],
    ["qty", { key: "ArrowUp" }, { kind: "focus", field: "qty", step: -1 }],
    ["cost", { key: "ArrowDown" }, { kind: "focus", field: "cost", step: 1 }],
    ["cost", { key: "l", code: "KeyL", altKey: true }, { kind: "useLast" }],
    ["cost", { key: "¬", code: "KeyL", altKey: true }, { kind: "useLast" }],
    ["qty", { key: "l", code: "KeyL", altKey: true }, null],
    ["qty", { key: "Delete", ctrlKey: true }, { kind: "remove" }],
    ["cost", { key: "Backspace", metaKey: true }, { kind: "remove" }],
    ["qty", { key: "Backspace" }, null],
    ["cost", { key: "Enter", ctrlKey: true }, null],
    ["qty", { key: "5" }, null],
  ])("in %s, %o does %o", (field, press, action) => {
    expect(lineKeyAction(field, press)).toEqual(action);
  });

  it.each([
    [0, 2, 0],
    [2, 2, 1],
    [1, 3, 1],
    [0, 0, -1],
  ])("removing line %d with %d left focuses line %d", (index, left, next) => {
    expect(focusAfterRemoval(index, left)).toBe(next);
  });
});
