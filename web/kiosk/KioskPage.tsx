import "@fontsource/inter/400.css";
import "@fontsource/inter/600.css";
import "@fontsource/inter/800.css";
import "@fontsource/amiri/400.css";
import "@fontsource/amiri/700.css";
import "./kiosk.css";
import type { ComponentType, CSSProperties } from "react";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useRolesStore } from "../shell/access/rolesStore";
import { needsRight } from "../shell/access/rightNames";
import { useUserStore } from "../shell/access/userStore";
import { isRightToLeft, useTranslation } from "../i18n/translation";
import { useKioskLifecycle } from "./kioskLifecycle";
import { MENU_BRAND } from "./kioskParts";
import { useKioskSessionStore, type KioskStep } from "./kioskSession";
import { KioskAttractScreen } from "./screens/KioskAttractScreen";
import { KioskCartScreen } from "./screens/KioskCartScreen";
import { KioskConfirmationScreen } from "./screens/KioskConfirmationScreen";
import { KioskConfirmOrderScreen } from "./screens/KioskConfirmOrderScreen";
import { KioskMenuScreen } from "./screens/KioskMenuScreen";
import { KioskOrderTypeScreen } from "./screens/KioskOrderTypeScreen";
import { KioskProductModal } from "./screens/KioskProductModal";
import { KioskStartScreen } from "./screens/KioskStartScreen";

const SCREENS: Record<KioskStep, ComponentType> = {
  START: KioskStartScreen,
  ORDER_TYPE: KioskOrderTypeScreen,
  MENU: KioskMenuScreen,
  CART: KioskCartScreen,
  CONFIRM_ORDER: KioskConfirmOrderScreen,
  CONFIRMATION: KioskConfirmationScreen,
};

function prefersDark(): boolean {
  return (
    typeof window.matchMedia === "function" &&
    window.matchMedia("(prefers-color-scheme: dark)").matches
  );
}

/** The self-service kiosk: a guest's order from language to ticket, on the till's cart. */
export default function KioskPage() {
  const { t, language } = useTranslation();
  // Rights resolve once the member and the roles are loaded: either may arrive after mount.
  useUserStore((s) => s.currentUser);
  useRolesStore((s) => s.version);
  const allowed = useUserStore((s) => s.hasPermission)("kiosk.manage");
  useKioskLifecycle(allowed);
  const step = useKioskSessionStore((s) => s.step);
  const sessionSeq = useKioskSessionStore((s) => s.sessionSeq);
  const attract = useKioskSessionStore((s) => s.isAttractMode);
  const kiosk = useSettingsStore((s) => s.kiosk);

  if (!allowed)
    return (
      <div
        className="flex min-h-screen flex-col items-center justify-center gap-2 bg-background text-foreground"
        dir={isRightToLeft(language) ? "rtl" : "ltr"}
        data-testid="kiosk-refused"
      >
        <p className="text-lg font-semibold">{t("common.access_denied", "Access Denied")}</p>
        <p className="text-muted-foreground">{needsRight(t, "kiosk.manage")}</p>
      </div>
    );

  const brand = kiosk?.brandColor || MENU_BRAND;
  const dark = kiosk?.theme === "dark" || (kiosk?.theme === "system" && prefersDark());
  const classes = ["kiosk-container"];
  if (dark) classes.push("kiosk-dark");
  if (kiosk?.reducedMotion) classes.push("kiosk-reduced-motion");
  const style = {
    "--kiosk-brand": brand,
    "--kiosk-brand-light": `${brand}20`,
    "--kiosk-brand-shadow": `${brand}40`,
  } as CSSProperties;
  const Screen = SCREENS[step];
  const frame = {
    className: classes.join(" "),
    dir: isRightToLeft(language) ? "rtl" : "ltr",
    style,
  } as const;
  return (
    <div {...frame} data-testid="kiosk-page">
      {attract ? (
        <KioskAttractScreen />
      ) : (
        <div key={`${sessionSeq}-${step}`} className="kiosk-step">
          <Screen />
        </div>
      )}
      <KioskProductModal frame={frame} />
    </div>
  );
}
