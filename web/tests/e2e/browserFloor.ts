/**
 * The host's web view is Chromium 102; the tests run Debian's newer Chromium.
 * Pages under test lose the built-ins that arrived after 102, so a page that
 * leans on one fails here as it would in the host.
 */
export function hideApisAboveChromium102() {
  const drop = (owner: object | undefined, names: string[]) => {
    for (const name of names)
      if (owner && name in owner) delete (owner as Record<string, unknown>)[name];
  };
  const typedArrayProto = Object.getPrototypeOf(Int8Array.prototype) as object;
  const iteratorProto = Object.getPrototypeOf(
    Object.getPrototypeOf([][Symbol.iterator]()),
  ) as object;
  drop(Promise, ["withResolvers", "try"]);
  drop(Array, ["fromAsync"]);
  drop(Array.prototype, ["toSorted", "toReversed", "toSpliced", "with"]);
  drop(typedArrayProto, ["toSorted", "toReversed", "with"]);
  drop(Object, ["groupBy"]);
  drop(Map, ["groupBy"]);
  drop(String.prototype, ["isWellFormed", "toWellFormed"]);
  drop(Set.prototype, [
    "union",
    "intersection",
    "difference",
    "symmetricDifference",
    "isSubsetOf",
    "isSupersetOf",
    "isDisjointFrom",
  ]);
  drop(iteratorProto, [
    "map",
    "filter",
    "take",
    "drop",
    "flatMap",
    "reduce",
    "toArray",
    "forEach",
    "some",
    "every",
    "find",
  ]);
  drop(globalThis, ["Iterator"]);
  drop(ArrayBuffer.prototype, ["transfer", "transferToFixedLength", "resize"]);
  drop(Error, ["isError"]);
  drop(RegExp, ["escape"]);
  drop(AbortSignal, ["timeout", "any"]);
  drop(URL, ["canParse", "parse"]);
  drop(Response, ["json"]);
  drop(Intl.NumberFormat.prototype, ["formatRange", "formatRangeToParts"]);
  drop(Element.prototype, ["checkVisibility", "setHTMLUnsafe"]);
  drop(HTMLElement.prototype, ["showPopover", "hidePopover", "togglePopover", "popover"]);
  drop(Document.prototype, ["startViewTransition"]);
}
