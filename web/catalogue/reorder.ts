import { pb } from "../shell/pb";

/** Writes each id's position as its sort order, all of them or none, in one server transaction. */
export async function reorderCatalogue(
  collection: "products" | "categories",
  ids: readonly string[],
): Promise<void> {
  await pb.send("/api/catalogue/reorder", {
    method: "POST",
    body: { collection, ids },
    requestKey: null,
  });
}
