/** The supplements offered for a product: those it names, in the supplements' own order. */
export function visibleSupplementsFor<S extends { id: string }>(
  supplements: readonly S[],
  product: { supplementIds?: readonly string[] | null } | null | undefined,
): S[] {
  const ids = product?.supplementIds;
  if (!ids || ids.length === 0) return [];
  const wanted = new Set(ids);
  return supplements.filter((s) => wanted.has(s.id));
}
