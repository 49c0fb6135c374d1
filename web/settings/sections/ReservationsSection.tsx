import { useState } from "react";
import { useTranslation } from "../../i18n/translation";
import { Button, Callout, Field, Input, Switch } from "../../ui";
import { SettingRow } from "../settingRows";
import { useSettingsStore } from "../useSettingsStore";
import { Panel, SectionFrame } from "./SectionFrame";

const SAVED_SHOWN_MS = 2000;

export default function ReservationsSection() {
  const { t } = useTranslation();
  const s = useSettingsStore();
  const [saved, setSaved] = useState(false);
  const off = !s.enableReservationWhatsapp;
  return (
    <SectionFrame
      title={t("settings.tab_reservations", "Reservations")}
      description={t("settings.reservations_config_desc", "WhatsApp messages for reservations.")}
    >
      <Panel title={t("settings.enable_reservation_whatsapp", "Enable WhatsApp Notifications")}>
        <SettingRow
          title={t("settings.enable_reservation_whatsapp", "Enable WhatsApp Notifications")}
          description={t(
            "settings.enable_reservation_whatsapp_desc",
            "Send reservation confirmations through WhatsApp.",
          )}
          control={
            <Switch
              aria-label={t(
                "settings.enable_reservation_whatsapp",
                "Enable WhatsApp Notifications",
              )}
              checked={s.enableReservationWhatsapp}
              onCheckedChange={(on) => void s.setEnableReservationWhatsapp(on)}
            />
          }
        />
        <div className={off ? "pointer-events-none py-3 opacity-50" : "py-3"}>
          <Field
            label={t("settings.whatsapp_address", "Restaurant Address/Link (Optional)")}
            hint={t(
              "settings.whatsapp_address_desc",
              "Added to the reservation messages so guests find you.",
            )}
          >
            <div className="flex gap-2">
              <Input
                value={s.whatsappAddress}
                disabled={off}
                data-testid="whatsapp-address"
                onChange={(e) => void s.setWhatsappAddress(e.target.value)}
              />
              <Button
                size="sm"
                variant="outline"
                disabled={off}
                onClick={() => {
                  // The address is written as it is typed: the mark waits for that write.
                  void s.settleWrites().then((ok) => {
                    if (!ok) return;
                    setSaved(true);
                    setTimeout(() => setSaved(false), SAVED_SHOWN_MS);
                  });
                }}
              >
                {saved ? t("settings.saved_msg", "✓ Saved") : t("settings.save", "Save")}
              </Button>
            </div>
          </Field>
        </div>
      </Panel>
      <Callout>
        <p className="font-medium">
          {t("settings.whatsapp_best_practices", "WhatsApp best practices")}
        </p>
        <p className="text-sm">
          {t(
            "settings.whatsapp_best_practices_desc",
            "Keep messages short, include the date, time and party size, and add a map link.",
          )}
        </p>
      </Callout>
    </SectionFrame>
  );
}
