import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Reservation } from "./reservationRecords";

const api = vi.hoisted(() => ({
  rows: [] as Reservation[],
  create: vi.fn(),
  update: vi.fn(),
  findByCloudId: vi.fn(),
  cloud: vi.fn(async () => ({ status: 200, body: {} })),
  mirrored: vi.fn(async () => {}),
  staged: [] as unknown[],
}));
vi.mock("./reservationsApi", () => ({
  reservationsApi: {
    list: async () => api.rows,
    create: api.create,
    update: api.update,
    delete: async () => {},
    findByCloudId: api.findByCloudId,
    subscribe: async () => () => {},
  },
}));
vi.mock("../shell/cloud/cloudBridge", () => ({ cloudRequest: api.cloud }));
vi.mock("./cloudReservationsApi", () => ({
  cloudReservationsApi: {
    getAll: async () => api.staged,
    markMirrored: api.mirrored,
    subscribe: async () => () => {},
  },
}));

import {
  cloudStatusOf,
  reservationBody,
  reservationFromPayload,
  reservationFromRecord,
} from "./reservationRecords";
import { useReservationStore } from "./useReservationStore";
import { testReservation } from "./testing/reservation";

const flush = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  vi.clearAllMocks();
  useReservationStore.setState({ reservations: [], error: null });
});

describe("reservation store", () => {
  it.each([
    ["cancelled", "pending", "rejected"],
    ["cancelled", "assigned", "cancelled"],
    ["assigned", "completed", "accepted"],
    ["completed", "assigned", "completed"],
    ["pending", "assigned", "pending"],
    ["assigned", "assigned", null],
    [undefined, "assigned", null],
  ])("a change to %s from %s reports %s", (next, previous, sent) => {
    expect(cloudStatusOf(next, previous)).toBe(sent);
  });

  it("cancelling an online booking sends the reason as staff note; a local one reports nothing", async () => {
    useReservationStore.setState({
      reservations: [
        testReservation({ status: "assigned", cloudReservationId: "c1" }),
        testReservation({ id: "r2" }),
      ],
    });
    api.update.mockImplementation(async (id: string) =>
      testReservation({ id, status: "cancelled" }),
    );
    await useReservationStore
      .getState()
      .updateReservation("r1", { status: "cancelled", cancelReason: "No Show" });
    expect(api.cloud).toHaveBeenCalledWith("POST", "/reservations/c1/status", {
      status: "cancelled",
      staff_note: "No Show",
    });
    await useReservationStore.getState().updateReservation("r2", { status: "cancelled" });
    expect(api.cloud).toHaveBeenCalledTimes(1);
  });

  it("a suggested online booking keeps its note and the suggestion, pending", () => {
    const payload = {
      id: 7,
      status: "suggested",
      note: "Birthday",
      suggested_date: "2026-03-02",
      suggested_time: "20:00",
      party_size: "x",
    };
    expect(reservationFromPayload(payload)).toMatchObject({
      note: "Birthday — Cloud suggested 2026-03-02 20:00",
      status: "pending",
      partySize: 0,
      cloudReservationId: "7",
    });
    expect(reservationFromPayload({ ...payload, note: undefined }).note).toBe(
      "Cloud suggested 2026-03-02 20:00",
    );
    expect(reservationFromPayload({ status: "accepted" }).status).toBe("assigned");
    expect(reservationFromPayload({ status: "rejected" }).status).toBe("cancelled");
  });

  it("reads the older names of a record and writes only what a change carries", () => {
    const r = reservationFromRecord({
      id: "x",
      name: "Omar",
      tel: "0612",
      reservation_date: "2026-03-02 00:00:00.000Z",
      guests: 4,
      expand: { table_id: { name: "T4" } },
    });
    expect(r).toMatchObject({
      customerName: "Omar",
      customerPhone: "0612",
      date: "2026-03-02",
      partySize: 4,
      tableName: "T4",
      status: "pending",
    });
    expect(
      reservationBody({
        status: "assigned",
        tableId: "t1",
        tableName: "T1",
        partySize: 0,
        customerName: "",
      }),
    ).toEqual({
      status: "assigned",
      table_id: "t1",
      table_name: "T1",
    });
  });

  it("an online booking is taken in once: created, marked mirrored and acknowledged; again only acknowledged", async () => {
    const row = {
      id: "row1",
      cloudId: "c9",
      status: "pending",
      payload: { id: "c9", customer_name: "Sam", date: "2026-03-02" },
    };
    api.staged = [row, row];
    api.findByCloudId.mockResolvedValue(undefined);
    api.create.mockImplementation(async () =>
      testReservation({ id: "new1", cloudReservationId: "c9" }),
    );
    await useReservationStore.getState().subscribeToCloudReservations();
    await flush();
    await flush();
    expect(api.create).toHaveBeenCalledTimes(1);
    expect(api.mirrored).toHaveBeenCalledWith("row1", "new1");
    expect(api.cloud).toHaveBeenCalledWith("POST", "/reservations/c9/ack", { pos_id: "new1" });
    expect(api.cloud).toHaveBeenCalledTimes(2);
  });

  it("when another terminal took the booking in first, the stored one is acknowledged", async () => {
    api.staged = [{ id: "row2", cloudId: "c5", status: "pending", payload: { id: "c5" } }];
    api.findByCloudId
      .mockResolvedValueOnce(undefined)
      .mockResolvedValueOnce(testReservation({ id: "theirs" }));
    api.create.mockRejectedValue({
      response: { data: { cloud_reservation_id: { code: "validation_not_unique" } } },
    });
    await useReservationStore.getState().subscribeToCloudReservations();
    await flush();
    await flush();
    expect(api.mirrored).not.toHaveBeenCalled();
    expect(api.cloud).toHaveBeenCalledWith("POST", "/reservations/c5/ack", { pos_id: "theirs" });
  });
});
