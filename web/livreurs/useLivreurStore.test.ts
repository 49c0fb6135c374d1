import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Livreur } from "./livreursApi";

const read = vi.hoisted(() => ({ answer: async (): Promise<Livreur[]> => [] }));
vi.mock("./livreursApi", () => ({ livreursApi: { getAll: () => read.answer() } }));

const { useLivreurStore } = await import("./useLivreurStore");

const driver = (name: string, status: string) => ({ id: name, name, status }) as Livreur;

beforeEach(() => useLivreurStore.setState({ livreurs: [], isLoading: false, error: null }));

describe("fetchLivreurs", () => {
  it("keeps the drivers in service, by name, when asked", async () => {
    read.answer = async () => [
      driver("Zaki", "active"),
      driver("Ali", "inactive"),
      driver("Bilal", "active"),
    ];
    await useLivreurStore.getState().fetchLivreurs(true);
    expect(useLivreurStore.getState().livreurs.map((l) => l.name)).toEqual(["Bilal", "Zaki"]);
  });

  it("answers a failed read with an empty list and no error", async () => {
    useLivreurStore.setState({ livreurs: [driver("Ali", "active")] });
    read.answer = async () => {
      throw Object.assign(new Error("offline"), { status: 0 });
    };
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    await useLivreurStore.getState().fetchLivreurs();
    expect(useLivreurStore.getState()).toMatchObject({
      livreurs: [],
      error: null,
      isLoading: false,
    });
    expect(logged).toHaveBeenCalledWith("LIVREURS FETCH FAILED:", 0, "offline");
  });
});
