import { describe, expect, it } from "vitest";
import { cssFaults } from "./cssFloor";

describe("cssFaults", () => {
  it.each([
    [".a{color:red}@media (min-width:640px){.b{color:rgb(1 2 3/.5)}}", []],
    ["@keyframes s{from{opacity:0}to{opacity:1}}@font-face{font-family:x}", []],
    ['@supports (x:y){@media print{.a{content:"{"}}}', []],
    [".a{color:red;&:hover{color:blue}}", ["nested rules"]],
    [".a{@media (min-width:1px){color:red}}", ["nested rules"]],
    ["@media (width>=640px){.a{color:red}}", ["media query ranges"]],
    [
      ".a{color:oklch(0.5 0.1 20)}.b:has(.c){translate:1px}",
      [":has()", "oklch()/oklab()/lch()/lab()", "individual transforms"],
    ],
  ])("%j: %j", (css, faults) => {
    expect(cssFaults(css)).toEqual(faults);
  });
});
