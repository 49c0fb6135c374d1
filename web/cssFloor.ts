/**
 * Style-sheet features the host's web view (Chromium 102) lacks: a rule that uses one is lost
 * there. The build refuses such a style sheet (vite.config.ts) and the end-to-end floor suite
 * checks the built pages again. Cascade layers (`@layer`, Chromium 99) are within the floor.
 */
export const cssAboveChromium102: readonly { feature: string; pattern: RegExp }[] = [
  { feature: ":has()", pattern: /:has\(/ },
  { feature: "container queries", pattern: /@container\b|\bcontainer-type\b/ },
  { feature: "@scope", pattern: /@scope\b/ },
  { feature: "@starting-style", pattern: /@starting-style\b/ },
  { feature: "color-mix()", pattern: /\bcolor-mix\(/ },
  { feature: "light-dark()", pattern: /\blight-dark\(/ },
  { feature: "oklch()/oklab()/lch()/lab()", pattern: /\b(ok)?(lch|lab)\(/ },
  { feature: "relative colours", pattern: /\b(rgb|hsl|hwb)a?\(\s*from\b/ },
  {
    feature: "dynamic viewport units",
    pattern: /\d(dvh|svh|lvh|dvw|svw|lvw|dvi|svi|lvi|dvb|svb|lvb)\b/,
  },
  { feature: "line-height units", pattern: /\d(r?lh)\b/ },
  { feature: "subgrid", pattern: /\bsubgrid\b/ },
  { feature: "anchor positioning", pattern: /\banchor-name\b|\bposition-anchor\b/ },
  { feature: "field-sizing", pattern: /\bfield-sizing\b/ },
  { feature: "media query ranges", pattern: /@media[^{]*\(\s*[a-z-]+\s*[<>]=?/ },
  { feature: "individual transforms", pattern: /[{;]\s*(translate|rotate|scale)\s*:/ },
  { feature: ":nth-child(of)", pattern: /:nth-(last-)?child\([^)]*\bof\b/ },
  { feature: "stepped value functions", pattern: /[\s:,(](round|mod)\(/ },
];

/** Whether a style rule opens inside another style rule (native nesting, Chromium 112). */
export function hasNestedRules(css: string): boolean {
  const text = css
    .replace(/\/\*[\s\S]*?\*\//g, "")
    .replace(/"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'/g, '""');
  // Each open block: may it hold rules (@media, @supports, @keyframes) or only declarations?
  const open: boolean[] = [];
  let start = 0;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (c === "{") {
      const prelude = text.slice(start, i).trim();
      const atRule = prelude.startsWith("@");
      if (open.length > 0 && open[open.length - 1] === false) return true;
      open.push(atRule && !/^@(font-face|page|property|counter-style)\b/.test(prelude));
      start = i + 1;
    } else if (c === "}") {
      open.pop();
      start = i + 1;
    } else if (c === ";") {
      start = i + 1;
    }
  }
  return false;
}

/** The Chromium-102 faults of one style sheet, by feature name. */
export function cssFaults(css: string): string[] {
  const found = cssAboveChromium102
    .filter(({ pattern }) => pattern.test(css))
    .map((f) => f.feature);
  if (hasNestedRules(css)) found.push("nested rules");
  return found;
}
