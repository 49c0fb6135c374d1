import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";
import { readTextLookups, type TextSite } from "../tests/textLookups";
import { PAYMENT_METHODS_META } from "../pos/orders/orderConstants";
import { MODULES } from "../shell/access/catalogue";
import { CHANGED, QUOTED_TEXTS } from "./quotedTexts";
import { buildDictionary, LANGUAGES, slots } from "./slots";

const WEB = join(__dirname, "..");
const dictionaries = Object.fromEntries(LANGUAGES.map((l) => [l, buildDictionary(slots[l])]));
const english = dictionaries.en;
const held = (key: string) => LANGUAGES.some((l) => key in dictionaries[l]);
const namespaces = new Set(
  LANGUAGES.flatMap((l) => Object.keys(dictionaries[l]))
    .filter((k) => k.includes("."))
    .map((k) => k.split(".")[0]),
);
const shaped = (key: string) =>
  held(key) || (/^[a-z]\w*(\.[\w-]+)+$/.test(key) && namespaces.has(key.split(".")[0]));

const prefixed = (prefix: string) => Object.keys(english).filter((k) => k.startsWith(prefix));

// Lookups whose key is made from a value the page receives (a status, a server's refusal code,
// a right), with the keys they make. A code without a text shows the English given there.
const MADE_FROM_VALUES: Record<string, readonly string[]> = {
  "customers/history/PointsPanel.tsx `loyalty.err_${loyaltyErrorCode(error)}`":
    prefixed("loyalty.err_"),
  "inventory/RecentReceipts.tsx `inventory.recv.status.${status}`":
    prefixed("inventory.recv.status."),
  "inventory/SupplierAccountViews.tsx `inventory.recv.status.${row.status}`":
    prefixed("inventory.recv.status."),
  "kds/boardBadges.tsx `kds.pay.${label.toLowerCase()}`": prefixed("kds.pay."),
  "kds/kitchenRouting.ts `print.reason.${reason}`": prefixed("print.reason."),
  "orders/OrderDeskTable.tsx `orders.source.${row.sourceType}`": prefixed("orders.source."),
  "pos/delivery/delivery.ts `checkout.err_${routeErrorCode(error)}`": prefixed("checkout.err_"),
  "pos/loyalty/LoyaltyBlock.tsx `loyalty.err_${code}`": prefixed("loyalty.err_"),
  "settings/sections/PrinterSection.tsx `settings.conn_${value}`": prefixed(
    "settings.conn_",
  ).filter((k) => !k.endsWith("_desc")),
  "settings/sections/PrinterSection.tsx `settings.conn_${value}_desc`": prefixed(
    "settings.conn_",
  ).filter((k) => k.endsWith("_desc")),
  "shell/header/UserBlock.tsx `staff.role_name_${currentUser.role}`": prefixed("staff.role_name_"),
  "staff/MemberCard.tsx `staff.role_name_${member.role}`": prefixed("staff.role_name_"),
  "kds/cardOutbox.ts `kds.late.dropped_${why}`": prefixed("kds.late.dropped_").filter(
    (k) => k !== "kds.late.dropped_title",
  ),
  "staff/PermissionRow.tsx `module.${id}`": MODULES.filter((m) => m.id !== "erp").map(
    (m) => `module.${m.id}`,
  ),
  "staff/recoveryTickets.ts `staff.recovery_result_${result}`": prefixed("staff.recovery_result_"),
  "inventory/ReceiveCheckoutModal.tsx m.labelKey": PAYMENT_METHODS_META.map((m) => m.labelKey),
  "pos/payment/PaymentSuccessDialog.tsx methodMeta(tender.method)?.labelKey ?? tender.method":
    PAYMENT_METHODS_META.map((m) => m.labelKey),
  "kiosk/attractSlides.ts text": ["kiosk.attract_welcome"],
  // The host's codes, each checked against the host's own texts below.
  "shell/hostText.ts `host.${code}`": prefixed("host."),
};

const lookups = readTextLookups(WEB, { held, shaped });
const sites: TextSite[] = [
  ...lookups.sites,
  ...lookups.unread.flatMap(({ file, line, source }) =>
    (MADE_FROM_VALUES[`${file} ${source}`] ?? []).map((key) => ({
      file,
      line,
      key,
      form: "template" as const,
    })),
  ),
];
const at = (site: { file: string; line: number }) => `${site.file}:${site.line}`;
const unique = (lines: string[]) => [...new Set(lines)].sort();

describe("every text the pages look up", () => {
  it("is read by this check: a lookup whose keys it cannot find is named with its values", () => {
    const unnamed = lookups.unread
      .filter(({ file, source }) => !MADE_FROM_VALUES[`${file} ${source}`])
      .map((u) => `${at(u)} ${u.source}: name the keys it makes in MADE_FROM_VALUES`);
    expect(unnamed).toEqual([]);
    const named = new Set(lookups.unread.map(({ file, source }) => `${file} ${source}`));
    expect(Object.keys(MADE_FROM_VALUES).filter((entry) => !named.has(entry))).toEqual([]);
  });

  it("names a key a dictionary holds", () => {
    const missing = sites
      .filter((s) => !held(s.key))
      .map((s) => `${at(s)} ${s.key}: no dictionary holds it`);
    expect(unique(missing)).toEqual([]);
  });

  it("names a key every language holds", () => {
    const gaps = sites
      .filter((s) => held(s.key))
      .flatMap((s) => {
        const lacking = LANGUAGES.filter((l) => !(s.key in dictionaries[l]));
        return lacking.length ? [`${at(s)} ${s.key}: missing in ${lacking.join(", ")}`] : [];
      });
    expect(unique(gaps)).toEqual([]);
  });

  it("gives, where it gives an English text, the English dictionary's", () => {
    const differing = sites
      .filter((s) => s.fallback && s.key in english && english[s.key] !== s.fallback)
      .map((s) => `${at(s)} ${s.key}: "${s.fallback}" ≠ dictionary "${english[s.key]}"`);
    expect(unique(differing)).toEqual([]);
  });
});

/** Each code the host gives a page a text under ("code: English", `coded_text("code", …)`). */
function hostCodes(): { code: string; at: string }[] {
  const root = join(WEB, "..", "src");
  const files = (dir: string): string[] =>
    readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) return files(path);
      return /\.(cpp|h)$/.test(entry.name) && !/_test\.cpp$/.test(entry.name) ? [path] : [];
    });
  return files(root).flatMap((file) =>
    readFileSync(file, "utf8")
      .split("\n")
      .flatMap((line, i) =>
        // A coded text is a sentence after its code; a log line names a function the same way.
        [...line.matchAll(/(?:"|coded_text\(")([a-z][a-z0-9]*(?:_[a-z0-9]+)+)(?:: [A-Z]|")/g)]
          .filter((m) => !m[0].endsWith('"') || m[0].startsWith("coded_text"))
          .map((m) => ({ code: m[1], at: `${relative(join(WEB, ".."), file)}:${i + 1}` })),
      ),
  );
}

describe("the host's texts", () => {
  it("have, for each code, a text in every language", () => {
    const codes = hostCodes();
    expect(codes.map((c) => c.code)).toContain("backup_busy");
    const missing = codes.flatMap(({ code, at }) => {
      const lacking = LANGUAGES.filter((l) => !(`host.${code}` in dictionaries[l]));
      return lacking.length ? [`${at} host.${code}: missing in ${lacking.join(", ")}`] : [];
    });
    expect(unique(missing)).toEqual([]);
  });
});

describe("the dictionaries", () => {
  it("hold every key in all five languages", () => {
    const keys = new Set(LANGUAGES.flatMap((l) => Object.keys(dictionaries[l])));
    const gaps = [...keys].flatMap((key) => {
      const lacking = LANGUAGES.filter((l) => !(key in dictionaries[l]));
      return lacking.length ? [`${key}: missing in ${lacking.join(", ")}`] : [];
    });
    expect(gaps.sort()).toEqual([]);
  });

  it("hold in English the texts as quoted", () => {
    const quoted = {
      ...QUOTED_TEXTS,
      ...Object.fromEntries(Object.entries(CHANGED).map(([k, c]) => [k, c.english])),
    };
    const differing = Object.entries(quoted)
      .filter(([key, text]) => english[key] !== text)
      .map(([key, text]) => `${key}: quoted "${text}" ≠ dictionary "${english[key]}"`);
    expect(differing).toEqual([]);
  });
});
