import type { Config } from "tailwindcss";

/** A colour token of ui/theme.css: space-separated channels, so `bg-primary/80` works in Chromium 102. */
const token = (name: string) => `rgb(var(--${name}) / <alpha-value>)`;

const pair = (name: string) => ({
  DEFAULT: token(name),
  foreground: token(`${name}-foreground`),
});

export default {
  // Every area folder, so a new screen's classes are found without editing this list.
  content: ["./index.html", "./!(node_modules|out|tests)/**/*.{ts,tsx}"],
  theme: {
    extend: {
      colors: {
        background: token("background"),
        foreground: token("foreground"),
        border: token("border"),
        input: token("input"),
        ring: token("ring"),
        card: pair("card"),
        popover: pair("popover"),
        primary: pair("primary"),
        secondary: pair("secondary"),
        muted: pair("muted"),
        accent: pair("accent"),
        brand: { ...pair("brand"), soft: token("brand-soft") },
        destructive: { ...pair("destructive"), soft: token("destructive-soft") },
        success: { ...pair("success"), soft: token("success-soft") },
        warning: { ...pair("warning"), soft: token("warning-soft") },
      },
      borderColor: { DEFAULT: token("border") },
      borderRadius: {
        sm: "var(--radius-sm)",
        md: "var(--radius-md)",
        lg: "var(--radius-lg)",
        xl: "var(--radius-xl)",
      },
      spacing: {
        "control-sm": "var(--control-sm)",
        "control-md": "var(--control-md)",
        "control-lg": "var(--control-lg)",
        gutter: "var(--gutter)",
        "safe-top": "var(--safe-area-top, 0px)",
        "safe-bottom": "var(--safe-area-bottom, 0px)",
      },
      boxShadow: {
        sm: "var(--shadow-sm)",
        DEFAULT: "var(--shadow-md)",
        md: "var(--shadow-md)",
        lg: "var(--shadow-lg)",
      },
      fontFamily: {
        sans: ["var(--font-current)", "ui-sans-serif", "system-ui", "sans-serif"],
        latin: ["var(--font-poppins)"],
        arabic: ["var(--font-alexandria)"],
        mono: ["var(--font-jetbrains-mono)"],
      },
      zIndex: { overlay: "50", toast: "100" },
      keyframes: {
        "fade-in": { from: { opacity: "0" }, to: { opacity: "1" } },
        "zoom-in": {
          from: { opacity: "0", transform: "scale(0.96)" },
          to: { opacity: "1", transform: "scale(1)" },
        },
      },
      animation: {
        "fade-in": "fade-in 150ms ease-out",
        "zoom-in": "zoom-in 150ms ease-out",
      },
    },
  },
  plugins: [],
} satisfies Config;
