#!/usr/bin/env node
// Reads the benchmarks' output (files named on the command line) and prints one table of every
// "[figure] {json}" line in it: the figure, its floor measured in the same run, their ratio, the
// goal and whether it is met, and by how much where it is not.
//   node scripts/bench-table.mjs LOG... [--write FILE --machine TEXT]
import { readFileSync, renameSync, writeFileSync } from "node:fs";

const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  if (at < 0) return undefined;
  const [value] = args.splice(at, 2).slice(1);
  return value;
};
const target = option("--write");
const machine = option("--machine") ?? "";

/** Every figure in `text`, in the order printed. */
export function figuresIn(text) {
  return text
    .split("\n")
    .map((line) => line.match(/\[figure\] (\{.*\})\s*$/))
    .filter(Boolean)
    .map((match) => JSON.parse(match[1]));
}

const number = (value) => {
  if (Number.isInteger(value)) return value.toLocaleString("en-US");
  const digits =
    Math.abs(value) >= 100
      ? 0
      : Math.abs(value) >= 10
        ? 1
        : Math.abs(value) >= 1
          ? 2
          : 3;
  return value.toLocaleString("en-US", {
    minimumFractionDigits: digits,
    maximumFractionDigits: digits,
  });
};
const withUnit = (value, unit) =>
  unit === "/s"
    ? `${number(value)}/s`
    : `${number(value)}${unit ? ` ${unit}` : ""}`;

/** One row of the table: the cells, and whether the goal is met (undefined: no goal). */
export function row(f) {
  const hasFloor = typeof f.floor === "number";
  const ratio = hasFloor ? f.value / f.floor : undefined;
  const judged = hasFloor ? ratio : f.value;
  let goal = "—";
  let met;
  let verdict = "";
  if (f.op === "<=" || f.op === ">=") {
    goal = hasFloor
      ? `${f.op === "<=" ? "≤" : "≥"} ${f.bound} ×`
      : `${f.op === "<=" ? "≤" : "≥"} ${withUnit(f.bound, f.unit)}`;
    met = f.op === "<=" ? judged <= f.bound : judged >= f.bound;
    if (met) verdict = "met";
    else if (f.bound === 0) verdict = `not met (${number(judged)})`;
    else {
      const off = f.op === "<=" ? judged / f.bound - 1 : 1 - judged / f.bound;
      verdict = `not met: ${f.op === "<=" ? "over" : "short"} by ${(off * 100).toFixed(0)} %`;
    }
  }
  return {
    cells: [
      f.name,
      withUnit(f.value, f.unit),
      hasFloor ? withUnit(f.floor, f.unit) : "—",
      hasFloor ? `${ratio.toFixed(2)} ×` : "—",
      goal,
      verdict,
    ],
    met,
  };
}

/** The figures as a Markdown table, columns padded so the text reads as a table too. */
export function table(figures) {
  const head = [
    "figure",
    "measured",
    "floor (same run)",
    "ratio",
    "goal",
    "met",
  ];
  const rows = figures.map((f) => row(f).cells);
  const widths = head.map((h, i) =>
    Math.max(h.length, ...rows.map((r) => r[i].length)),
  );
  const line = (cells) =>
    `| ${cells.map((c, i) => c.padEnd(widths[i])).join(" | ")} |`;
  return [
    line(head),
    line(widths.map((w) => "-".repeat(w))),
    ...rows.map(line),
  ].join("\n");
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const figures = args.flatMap((file) => figuresIn(readFileSync(file, "utf8")));
  if (figures.length === 0) {
    console.error("no figures in the benchmarks' output");
    process.exit(1);
  }
  const text = table(figures);
  console.log(text);
  const unmet = figures.filter((f) => row(f).met === false).length;
  console.log(`\nfigures: ${figures.length}, goals not met: ${unmet}`);
  if (target) {
    // Only the part between the markers is the last run's; the rest of the page is kept.
    const open = "<!-- bench.sh: table -->";
    const close = "<!-- bench.sh: end -->";
    const page = readFileSync(target, "utf8");
    const from = page.indexOf(open);
    const to = page.indexOf(close);
    if (from < 0 || to < from) {
      console.error(`${target} has no ${open} ... ${close} part to write`);
      process.exit(1);
    }
    const run = `${open}\n\n${machine}\n\n${text}\n\n`;
    writeFileSync(`${target}.tmp`, page.slice(0, from) + run + page.slice(to));
    renameSync(`${target}.tmp`, target);
    console.log(`written to ${target}`);
  }
}
