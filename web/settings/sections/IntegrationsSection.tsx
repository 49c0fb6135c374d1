import { Eye, EyeOff } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import type { PushResult } from "../../catalogue/publication";
import { listen } from "../../shell/bridge";
import {
  cloudRequest,
  getCloudConfig,
  isServerTerminal,
  setCloudConfig,
  storedCloudAddress,
  type CloudConfig,
} from "../../shell/cloud/cloudBridge";
import { useNow } from "../../shell/cloud/linkAge";
import { useCloudStore } from "../../shell/cloud/useCloudStore";
import { messageOf } from "../../shell/errorMessage";
import { useTranslation } from "../../i18n/translation";
import { syncRegistry } from "../../shell/sync/syncRegistry";
import { toast, toastError } from "../../shell/providers/toast";
import { Badge, Button, Callout, Field, Input, Select, Spinner, Switch } from "../../ui";
import { CUSTOMER_CREATION, chipOf, failedLines, testOutcome } from "../integrations/cloudStatus";
import { SettingRow } from "../settingRows";
import { useSettingsStore } from "../useSettingsStore";
import { Panel, SectionFrame } from "./SectionFrame";
import { hostText } from "../../shell/hostText";

const EXAMPLE_URL = "https://cloud.example.com/api/v1/pos";
const SAVED_MARK_MS = 2000;

export default function IntegrationsSection() {
  const { t } = useTranslation();
  const [server, setServer] = useState<boolean | null>(null);
  const [status, setStatus] = useState<CloudConfig | null>(null);
  const [baseUrl, setBaseUrl] = useState("");
  const [enabled, setEnabled] = useState(false);
  const [apiKey, setApiKey] = useState("");
  const [showKey, setShowKey] = useState(false);
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [testing, setTesting] = useState(false);
  const [syncing, setSyncing] = useState(false);
  const prefs = useSettingsStore((s) => s.onlineOrderingPrefs);
  const updatePrefs = useSettingsStore((s) => s.updateOnlineOrderingPrefs);
  const bumpConfigVersion = useCloudStore((s) => s.bumpConfigVersion);
  const now = useNow();

  const reload = useCallback(async (refill: boolean) => {
    try {
      const next = await getCloudConfig();
      setStatus(next);
      if (refill) {
        setBaseUrl(next.base_url ?? "");
        setEnabled(next.enabled === true);
      }
    } catch {
      setStatus(null);
    }
  }, []);

  useEffect(() => {
    let live = true;
    void isServerTerminal().then((answer) => live && setServer(answer));
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (!server) return;
    void reload(true);
    const stop = listen("cloud-status", () => void reload(false));
    return () => {
      void stop.then((off) => off()).catch(() => {});
    };
  }, [server, reload]);

  if (server === null)
    return (
      <div className="flex items-center gap-2">
        <Spinner /> {t("common.loading", "Loading...")}
      </div>
    );
  const heading = t("settings.tab_integrations", "Integrations");
  if (!server)
    return (
      <SectionFrame title={heading}>
        <Callout data-testid="cloud-server-only">
          <div className="font-medium">
            {t("settings.cloud_server_only", "Server terminal only")}
          </div>
          {t(
            "settings.cloud_server_only_desc",
            "Quenzo Cloud is configured on the main (server) terminal that hosts the database. Open this section there to connect online ordering.",
          )}
        </Callout>
      </SectionFrame>
    );

  const chip = chipOf(status, now);
  const moved =
    !!status?.base_url && storedCloudAddress(baseUrl) !== storedCloudAddress(status.base_url);
  const save = async () => {
    setSaving(true);
    try {
      await setCloudConfig(baseUrl.trim(), apiKey.trim() || null, enabled, status?.base_url);
      setApiKey("");
      await reload(true);
      bumpConfigVersion();
      setSaved(true);
      window.setTimeout(() => setSaved(false), SAVED_MARK_MS);
      toast({
        title: t("common.success", "Success"),
        description: t("settings.cloud_saved", "Cloud settings saved."),
      });
    } catch (error) {
      const forbidden = (error as { status?: number })?.status === 403;
      toastError(
        t("common.error", "Error"),
        forbidden
          ? t(
              "settings.cloud_address_forbidden",
              "Changing the online link's address needs the right to manage settings.",
            )
          : hostText(error, t),
      );
    } finally {
      setSaving(false);
    }
  };
  const test = async () => {
    setTesting(true);
    try {
      const answer = await cloudRequest("GET", "/heartbeat");
      const outcome = testOutcome(answer.status);
      if (outcome === "ok")
        toast({
          title: t("settings.cloud_test_ok", "Connection OK"),
          description: `HTTP ${answer.status}`,
        });
      else if (outcome === "unauthorized")
        toastError(
          t("settings.cloud_test_unauthorized", "Unauthorized"),
          t("settings.cloud_test_unauthorized_desc", "The API key was rejected. Check the key."),
        );
      else
        toastError(t("settings.cloud_test_failed", "Connection failed"), `HTTP ${answer.status}`);
      await reload(true);
    } catch (error) {
      toastError(t("settings.cloud_test_failed", "Connection failed"), messageOf(error));
    } finally {
      setTesting(false);
    }
  };
  const sync = async () => {
    setSyncing(true);
    try {
      const answer = await syncRegistry.cataloguePush()!.pushCatalog();
      const results = Array.isArray(answer) ? (answer as PushResult[]) : [];
      if (results.length === 0)
        toastError(
          t("settings.cloud_status_disabled", "Not configured"),
          t("settings.cloud_sync_disabled_desc", "Enable Quenzo Cloud and save an API key first."),
        );
      else if (results.some((r) => !r.ok))
        toastError(
          t("settings.cloud_sync_failed", "Some items failed to sync"),
          failedLines(results),
        );
      else
        toast({
          title: t("settings.cloud_sync_done", "Catalog synced"),
          description: t(
            "settings.cloud_sync_done_desc",
            "The full catalog was pushed to Quenzo Cloud.",
          ),
        });
    } catch (error) {
      toastError(t("common.error", "Error"), messageOf(error));
    } finally {
      setSyncing(false);
    }
  };

  const policy = CUSTOMER_CREATION.some((c) => c.value === prefs?.customerCreation)
    ? prefs.customerCreation
    : "never";
  const hasKey = status?.has_key === true;
  return (
    <SectionFrame title={heading}>
      <Panel
        title={t("settings.cloud_title", "Quenzo Cloud (Online Ordering)")}
        description={t(
          "settings.cloud_desc",
          "Connect this POS to Quenzo Cloud to receive online orders and reservations and to publish your menu.",
        )}
        actions={
          <Badge
            data-testid="cloud-chip"
            variant={
              chip === "connected" ? "success" : chip === "offline" ? "warning" : "secondary"
            }
          >
            {chip === "connected"
              ? t("settings.cloud_status_connected", "Connected")
              : chip === "offline"
                ? t("settings.cloud_status_offline", "Offline")
                : t("settings.cloud_status_disabled", "Not configured")}
          </Badge>
        }
      >
        <SettingRow
          title={t("settings.cloud_enabled", "Enable Quenzo Cloud")}
          description={t(
            "settings.cloud_enabled_desc",
            "Turn online ordering, reservations and catalog sync on for this restaurant.",
          )}
          control={
            <Switch
              checked={enabled}
              onCheckedChange={setEnabled}
              aria-label={t("settings.cloud_enabled", "Enable Quenzo Cloud")}
            />
          }
        />
        <div className="flex flex-col gap-3 py-3">
          <Field
            label={t("settings.cloud_base_url", "API Base URL")}
            hint={t(
              "settings.cloud_base_url_desc",
              `The Quenzo Cloud POS endpoint, for example ${EXAMPLE_URL}`,
            )}
          >
            <Input
              value={baseUrl}
              placeholder={EXAMPLE_URL}
              onChange={(e) => setBaseUrl(e.target.value)}
            />
          </Field>
          <Field
            label={t("settings.cloud_api_key", "Restaurant API Key")}
            hint={
              hasKey && moved
                ? t(
                    "settings.cloud_api_key_retype",
                    "The saved key belongs to the old address: paste it again, or a new one, or the link will have no key.",
                  )
                : hasKey
                  ? t(
                      "settings.cloud_api_key_set_desc",
                      "A key is saved. Leave blank to keep it, or paste a new key to replace it.",
                    )
                  : t(
                      "settings.cloud_api_key_desc",
                      "Paste the per-restaurant key issued by Quenzo Cloud. Stored securely and never shown again.",
                    )
            }
          >
            <div className="flex gap-2">
              <Input
                type={showKey ? "text" : "password"}
                value={apiKey}
                autoComplete="off"
                placeholder={
                  hasKey
                    ? `••••••••••••••••  ${t("settings.cloud_api_key_saved", "(saved)")}`
                    : t("settings.cloud_api_key_ph", "Paste API key")
                }
                onChange={(e) => setApiKey(e.target.value)}
              />
              <Button
                variant="outline"
                size="icon"
                aria-label={showKey ? "Hide key" : "Show key"}
                onClick={() => setShowKey((s) => !s)}
              >
                {showKey ? <EyeOff className="h-4 w-4" /> : <Eye className="h-4 w-4" />}
              </Button>
            </div>
          </Field>
          {status?.last_error ? (
            <div className="text-sm text-destructive">
              {t("settings.cloud_last_error", "Last error")}: {status.last_error}
            </div>
          ) : null}
          <div className="flex flex-wrap gap-2">
            <Button loading={saving} onClick={() => void save()}>
              {saved ? t("settings.saved_msg", "✓ Saved") : t("common.save", "Save")}
            </Button>
            <Button
              variant="outline"
              loading={testing}
              disabled={!hasKey}
              onClick={() => void test()}
            >
              {t("settings.cloud_test", "Test connection")}
            </Button>
            <Button
              variant="outline"
              loading={syncing}
              // No push registered (the catalogue is not part of this build): nothing to sync with.
              disabled={!(status?.enabled && hasKey) || !syncRegistry.cataloguePush()}
              onClick={() => void sync()}
            >
              {t("settings.cloud_sync_now", "Sync catalog now")}
            </Button>
          </div>
        </div>
      </Panel>
      <Panel
        title={t("settings.cloud_customer_creation_title", "Online customers")}
        description={t(
          "settings.cloud_customer_creation_desc",
          "Choose what happens to the customer info of accepted online orders. Guests keep their name, phone and address on the order itself — staff can convert any guest into a saved customer later.",
        )}
      >
        <div className="flex flex-col gap-2 py-3">
          <Field
            label={t("settings.cloud_customer_creation_mode", "Customer creation")}
            hint={t(
              "settings.cloud_customer_creation_mode_desc",
              "Recommended: Never — keeps the customer list to real, managed customers only.",
            )}
          >
            <Select
              value={policy}
              options={CUSTOMER_CREATION.map((c) => ({ value: c.value, label: t(c.key, c.label) }))}
              onValueChange={(value) =>
                void updatePrefs({ customerCreation: value as typeof policy }).catch(() => {})
              }
            />
          </Field>
          {policy === "registered_only" ? (
            <p className="text-xs text-muted-foreground">
              {t(
                "settings.cc_registered_only_note",
                "Online accounts are not available yet — until Quenzo Cloud sends account info, this behaves like “Never”.",
              )}
            </p>
          ) : policy === "always" ? (
            <p className="text-xs text-muted-foreground">
              {t(
                "settings.cc_always_note",
                "Existing customers are matched by phone number — no duplicates are created.",
              )}
            </p>
          ) : null}
        </div>
      </Panel>
      <Callout>
        <div className="font-medium">{t("settings.cloud_how_it_works", "How it works")}</div>
        {t(
          "settings.cloud_how_it_works_desc",
          "Online orders arrive in the Online Orders queue on the POS toolbar for manual accept/reject. Accepted orders enter the normal workflow with a regular Quenzo order number. Your menu is published automatically as you edit it.",
        )}
      </Callout>
    </SectionFrame>
  );
}
