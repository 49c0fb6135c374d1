import type { RecordModel } from "pocketbase";
import { describe, expect, it } from "vitest";
import { dispatchCreateBody, dispatchFromRecord, dispatchUpdateBody } from "./kitchenDispatch";

const record = (fields: Record<string, unknown>) =>
  ({
    id: "abcdefghij12345",
    collectionId: "c",
    collectionName: "kitchen_dispatches",
    ...fields,
  }) as RecordModel;

describe("reading a card record", () => {
  it("reads blanks as absent, an empty status as new and a missing items list as []", () => {
    const card = dispatchFromRecord(
      record({
        dispatch_batch_id: "DSP-1-abcdef",
        order_id: "",
        order_number: "",
        table_name: "T1",
        status: "",
        items: "not a list",
        archived: false,
        timestamp: "2026-03-05 10:00:00.000Z",
      }),
    );
    expect(card).toEqual({
      id: "abcdefghij12345",
      dispatchBatchId: "DSP-1-abcdef",
      tableName: "T1",
      items: [],
      status: "new",
      archived: false,
      timestamp: new Date("2026-03-05T10:00:00.000Z"),
    });
  });

  it.each([
    ["its own send time", "2026-03-05 10:00:00.000Z", "2026-03-05T10:00:00.000Z"],
    ["created when it has none", "", "2026-03-04T08:00:00.000Z"],
  ])("dates a card by %s", (_name, timestamp, expected) => {
    const card = dispatchFromRecord(record({ timestamp, created: "2026-03-04 08:00:00.000Z" }));
    expect(card.timestamp.toISOString()).toBe(expected);
  });
});

describe("writing a card", () => {
  it("a create sends every field with its default, and the id only when given", () => {
    const body = dispatchCreateBody({ items: undefined, timestamp: "2026-03-05T10:00:00.000Z" });
    expect(body).toEqual({
      dispatch_batch_id: "",
      order_id: "",
      order_number: "",
      items: [],
      status: "new",
      table_name: "",
      customer_name: "",
      waiter_name: "",
      note: "",
      source: "POS",
      archived: false,
      timestamp: "2026-03-05T10:00:00.000Z",
      printed_offline: false,
    });
    const dated = dispatchCreateBody({
      id: "abcdefghij12345",
      orderType: "takeaway",
      timestamp: new Date("2026-03-05T10:00:00.000Z"),
    });
    expect(dated).toMatchObject({ id: "abcdefghij12345", order_type: "takeaway" });
    expect(dated.timestamp).toBe("2026-03-05T10:00:00.000Z");
  });

  it("an update sends only the fields the patch gives", () => {
    expect(dispatchUpdateBody({ status: "ready" })).toEqual({ status: "ready" });
    expect(dispatchUpdateBody({ archived: true, items: [{ cartId: "a" }] })).toEqual({
      archived: true,
      items: [{ cartId: "a" }],
    });
    expect(dispatchUpdateBody({ id: "x", orderType: "", status: undefined })).toEqual({});
  });
});
