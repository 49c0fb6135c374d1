import { RotateCcw } from "lucide-react";
import { useState, type ReactNode } from "react";
import { useTranslation } from "../../i18n/translation";
import {
  Button,
  Input,
  Select,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
  Textarea,
} from "../../ui";
import { useSystemPrinters } from "../printerList";
import { SettingRow } from "../settingRows";
import type { KioskSettings } from "../settingsDefaults";
import { useSettingsStore } from "../useSettingsStore";
import { Panel, SectionFrame } from "../sections/SectionFrame";
import { KIOSK_LANGUAGES, KIOSK_ORDER_TYPES, orderTypeLabel, printerChange } from "./kioskEdits";
import { useKioskRows } from "./kioskRows";
import { KioskSlides } from "./KioskSlides";

const SYSTEM_DEFAULT = "__system_default__";

const SUB_TABS = [
  ["experience", "Experience"],
  ["ui", "Interface"],
  ["payments", "Payments"],
  ["branding", "Branding"],
  ["hardware", "Hardware"],
  ["performance", "Performance"],
] as const;

/** The kiosk configuration's editor; every control writes on every change. */
export default function KioskSection() {
  const { t } = useTranslation();
  const kiosk = useSettingsStore((s) => s.kiosk);
  const setKiosk = useSettingsStore((s) => s.setKioskSettings);
  const reset = useSettingsStore((s) => s.resetKioskSettings);
  const [tab, setTab] = useState<string>("experience");
  const printers = useSystemPrinters();

  const set = (patch: Partial<KioskSettings>) => void setKiosk(patch);
  const { toggle, choice, number, codes, fixedSwitch } = useKioskRows(kiosk, set);
  const sec = t("settings.sec", "sec");

  const groups: Record<string, [string, string, ReactNode[]][]> = {
    experience: [
      [
        "kiosk_group_core",
        "Core Kiosk Settings",
        [
          toggle("enabled", "kiosk_enabled", "Enable Kiosk Mode"),
          choice("startupScreen", "kiosk_startup_screen", "Default Startup Screen", [
            ["attract", "kiosk_screen_attract", "Attract Mode"],
            ["order-type", "kiosk_screen_order_type", "Order Type Selection"],
            ["menu", "kiosk_screen_menu", "Direct Menu"],
          ]),
          codes(
            "enabledOrderTypes",
            "kiosk_enabled_order_types",
            "Enabled Order Types",
            KIOSK_ORDER_TYPES,
            orderTypeLabel,
          ),
          codes(
            "allowedLanguages",
            "kiosk_allowed_languages",
            "Allowed Languages",
            KIOSK_LANGUAGES,
            (c) => c.toUpperCase(),
          ),
          toggle(
            "requireOrderTypeSelection",
            "kiosk_require_order_type",
            "Mandatory Order Type Selection",
          ),
          toggle("fullscreenLock", "kiosk_fullscreen_lock", "Fullscreen Lock"),
        ],
      ],
      [
        "kiosk_group_idle",
        "Idle & Timeout Settings",
        [
          number("idleTimeout", "kiosk_idle_timeout", "Idle Reset Timer", 60, [10, 600, 10], sec),
          toggle("resetToAttractOnIdle", "kiosk_reset_to_attract", "Auto-Reset to Attract Screen"),
          fixedSwitch(
            "autoRedirectAfterOrder",
            "kiosk_auto_redirect",
            "Auto-Redirect After Order",
            "Automatically return to the start screen after a successful order.",
          ),
        ],
      ],
    ],
    ui: [
      [
        "kiosk_group_layout",
        "UI Scaling & Layout",
        [
          choice("uiScaling", "kiosk_ui_scaling", "Touch Interface Scale", [
            ["compact", "kiosk_scale_compact", "Compact"],
            ["standard", "kiosk_scale_standard", "Standard"],
            ["large", "kiosk_scale_large", "Large"],
          ]),
          toggle("responsiveMode", "kiosk_responsive_mode", "Responsive Layout Mode"),
          choice("productCardStyle", "kiosk_product_style", "Product Card Design", [
            ["simple", "kiosk_card_simple", "Simple"],
            ["detailed", "kiosk_card_detailed", "Detailed"],
            ["modern", "kiosk_card_modern", "Modern"],
          ]),
          number("itemsPerRow", "kiosk_items_per_row", "Items Per Row", 3, [1, 6, 1]),
          number("gridGap", "kiosk_grid_gap", "Grid Spacing", 24, [0, 100, 4], "px"),
        ],
      ],
      [
        "kiosk_group_visibility",
        "Visibility Controls",
        [
          toggle("showProductImages", "kiosk_show_images", "Product Images"),
          toggle("showProductPrices", "kiosk_show_prices", "Product Prices"),
          toggle("showProductDescriptions", "kiosk_show_desc", "Product Descriptions"),
          toggle("showSupplements", "kiosk_show_supplements", "Supplements"),
          toggle("showNotes", "kiosk_show_notes", "Customer Notes"),
          toggle("showPromoBadges", "kiosk_show_badges", "Promo Badges"),
          toggle("showNutritionalInfo", "kiosk_show_nutrition", "Nutritional Info"),
          toggle("showAllergens", "kiosk_show_allergens", "Allergens"),
        ],
      ],
      [
        "kiosk_group_cart",
        "Cart Layout",
        [toggle("compactCart", "kiosk_compact_cart", "Compact Cart Layout")],
      ],
    ],
    payments: [
      [
        "kiosk_group_payment_methods",
        "Payment Acceptance",
        [
          toggle("acceptCash", "kiosk_accept_cash", "Accept Cash at Counter"),
          toggle("acceptCard", "kiosk_accept_card", "Integrated Card Payments"),
        ],
      ],
      [
        "kiosk_group_automation",
        "Post-Order Automation",
        [toggle("autoSendToKitchen", "kiosk_auto_send", "Auto-Send to Kitchen")],
      ],
    ],
    branding: [
      [
        "kiosk_group_visuals",
        "Visual Identity",
        [
          <SettingRow
            key="brandColor"
            title={t("settings.kiosk_brand_color", "Primary Brand Color")}
            description={t(
              "settings.kiosk_brand_color_desc",
              "Accent colour of the kiosk screens.",
            )}
            control={
              <div className="flex items-center gap-2">
                <input
                  type="color"
                  className="h-9 w-12 cursor-pointer rounded border"
                  aria-label={t("settings.kiosk_brand_color", "Primary Brand Color")}
                  value={kiosk.brandColor}
                  onChange={(e) => set({ brandColor: e.target.value })}
                />
                <Input
                  size="sm"
                  className="w-28"
                  value={kiosk.brandColor}
                  aria-label={t("settings.kiosk_brand_color", "Primary Brand Color")}
                  onChange={(e) => set({ brandColor: e.target.value })}
                />
              </div>
            }
          />,
          choice("theme", "kiosk_theme", "Kiosk Theme", [
            ["light", "kiosk_theme_light", "Light"],
            ["dark", "kiosk_theme_dark", "Dark"],
            ["system", "kiosk_theme_system", "System"],
          ]),
        ],
      ],
      [
        "kiosk_group_attract",
        "Attract Mode Slideshow",
        [<KioskSlides key="slides" kiosk={kiosk} />],
      ],
      [
        "kiosk_group_content",
        "Text & Media",
        [
          <div key="welcomeText" className="flex flex-col gap-2 py-3">
            <span className="text-sm font-medium">
              {t("settings.kiosk_welcome_text", "Welcome Message")}
            </span>
            <Textarea
              aria-label={t("settings.kiosk_welcome_text", "Welcome Message")}
              placeholder={t("settings.kiosk_welcome_placeholder", "Enter your welcome message...")}
              value={kiosk.welcomeText}
              onChange={(e) => set({ welcomeText: e.target.value })}
            />
          </div>,
        ],
      ],
    ],
    hardware: [
      [
        "kiosk_group_peripherals",
        "Connected Hardware",
        [
          toggle("secondaryDisplayEnabled", "kiosk_secondary_display", "Secondary Display"),
          toggle("barcodeScannerEnabled", "kiosk_barcode_scanner", "Barcode Scanner"),
          <SettingRow
            key="printerName"
            title={t("settings.kiosk_receipt_printer", "Kiosk Receipt Printer")}
            description={t(
              "settings.kiosk_receipt_printer_desc",
              "Select which printer to use for kiosk receipts.",
            )}
            control={
              <Select
                aria-label={t("settings.kiosk_receipt_printer", "Kiosk Receipt Printer")}
                className="w-56"
                placeholder={t("settings.kiosk_default_printer", "Default Printer")}
                value={kiosk.printerName || SYSTEM_DEFAULT}
                options={[
                  { value: SYSTEM_DEFAULT, label: t("settings.system_default", "System Default") },
                  ...printers.names.map((n) => ({ value: n, label: n })),
                ]}
                onValueChange={(v) => set(printerChange(v === SYSTEM_DEFAULT ? null : v))}
              />
            }
          />,
          fixedSwitch(
            "silentPrinting",
            "kiosk_silent_printing",
            "Silent Printing",
            "Print receipts immediately without showing the print dialog.",
          ),
        ],
      ],
    ],
    performance: [
      [
        "kiosk_group_optimization",
        "UX & Performance",
        [
          toggle("lowPerformanceMode", "kiosk_low_perf", "Low Performance Mode"),
          toggle("reducedMotion", "kiosk_reduced_motion", "Reduced Motion"),
          toggle("preloadImages", "kiosk_preload", "Preload Menu Images"),
        ],
      ],
    ],
  };

  return (
    <SectionFrame
      title={t("settings.tab_kiosk", "Kiosk Mode")}
      description={t(
        "settings.kiosk_config_desc",
        "Manage your self-order kiosk experience and hardware settings.",
      )}
      actions={
        <Button variant="outline" onClick={() => void reset()}>
          <RotateCcw className="size-4" aria-hidden="true" />
          {t("settings.reset_to_defaults", "Reset to Defaults")}
        </Button>
      }
    >
      <Tabs value={tab} onValueChange={setTab}>
        <TabsList className="flex-wrap">
          {SUB_TABS.map(([id, label]) => (
            <TabsTrigger key={id} value={id}>
              {t(`settings.kiosk_tab_${id}`, label)}
            </TabsTrigger>
          ))}
        </TabsList>
        {SUB_TABS.map(([id]) => (
          <TabsContent key={id} value={id} className="flex flex-col gap-4">
            {groups[id].map(([key, title, rows]) => (
              <Panel key={key} title={t(`settings.${key}`, title)}>
                {rows}
              </Panel>
            ))}
          </TabsContent>
        ))}
      </Tabs>
    </SectionFrame>
  );
}
