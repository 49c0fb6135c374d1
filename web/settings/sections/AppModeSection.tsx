import { Check, Server, Wifi } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "../../i18n/translation";
import { sqlStorageService } from "../../shell/sqlStorage";
import { Badge, Button, Callout, ConfirmDialog, Field, Input, cn } from "../../ui";
import {
  addressText,
  applyMode,
  canApply,
  currentRole,
  hostDeps,
  type Role,
} from "../appMode/applyMode";
import { SectionFrame } from "./SectionFrame";

export default function AppModeSection() {
  const { t } = useTranslation();
  const [current, setCurrent] = useState<Role | null>(null);
  const [selected, setSelected] = useState<Role>("server");
  const [address, setAddress] = useState("");
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let live = true;
    void (async () => {
      const stored = await sqlStorageService.getItem("app_mode").catch(() => null);
      const url = await sqlStorageService.getItem("pb_server_url").catch(() => null);
      const role = await currentRole(hostDeps(), stored);
      if (!live) return;
      setCurrent(role);
      setSelected(role);
      setAddress(addressText(url));
    })();
    return () => {
      live = false;
    };
  }, []);

  if (!current) return <div>{t("common.loading", "Loading...")}</div>;

  const apply = async () => {
    setConfirming(false);
    setBusy(true);
    try {
      await applyMode(selected, address, hostDeps());
    } catch {
      setBusy(false);
    }
  };
  const confirmText =
    selected === "client" && current !== "client"
      ? t(
          "settings.app_mode_confirm_to_client",
          "This terminal will stop running its local server and connect to the remote server. Any client terminals connected to THIS machine will lose their connection. The app will restart.",
        )
      : selected === "server" && current !== "server"
        ? t("settings.app_mode_confirm_to_server", "This terminal will start its own local server.")
        : t(
            "settings.app_mode_confirm_generic",
            "The application will restart to apply the new mode.",
          );

  const card = (role: Role, icon: typeof Server, title: string, description: string) => {
    const Icon = icon;
    return (
      <button
        type="button"
        data-testid={`app-mode-${role}`}
        aria-pressed={selected === role}
        disabled={busy}
        onClick={() => setSelected(role)}
        className={cn(
          "flex flex-1 flex-col gap-1 rounded-xl border p-4 text-start",
          selected === role && "border-primary ring-2 ring-ring",
        )}
      >
        <div className="flex items-center gap-2 font-medium">
          <Icon className="h-4 w-4" />
          {t(`settings.app_mode_${role}`, title)}
          {current === role ? (
            <Badge variant="secondary">{t("settings.app_mode_current", "Current")}</Badge>
          ) : null}
          {selected === role ? <Check className="ms-auto h-4 w-4" /> : null}
        </div>
        <div className="text-sm text-muted-foreground">
          {t(`settings.app_mode_${role}_desc`, description)}
        </div>
      </button>
    );
  };

  return (
    <SectionFrame
      title={t("settings.app_mode_title", "Application Mode")}
      description={t(
        "settings.app_mode_desc",
        "Choose whether this terminal runs the local server or connects to a remote one. The app restarts to apply.",
      )}
    >
      <div className="flex flex-col gap-3 md:flex-row">
        {card(
          "server",
          Server,
          "Server",
          "Runs the embedded database and local services on this machine. Use for the main terminal.",
        )}
        {card(
          "client",
          Wifi,
          "Client",
          "Connects to a remote Quenzo Server. No local database runs — lighter and faster to start.",
        )}
      </div>
      {selected === "client" ? (
        <Field
          label={t("settings.app_mode_server_url", "Remote server address")}
          hint={t(
            "settings.app_mode_server_url_hint",
            "IP address or hostname of the machine running Quenzo in Server mode (port 8090 assumed).",
          )}
        >
          <Input
            value={address}
            placeholder="192.168.1.10"
            disabled={busy}
            data-testid="app-mode-address"
            onChange={(e) => setAddress(e.target.value)}
          />
        </Field>
      ) : null}
      <Callout tone="warning">
        {t(
          "settings.app_mode_restart_note",
          "Changing the application mode restarts the app to apply the new startup configuration.",
        )}
      </Callout>
      <Button
        loading={busy}
        disabled={!canApply(current, selected, address, busy)}
        data-testid="app-mode-apply"
        onClick={() => setConfirming(true)}
      >
        {t("settings.app_mode_apply", "Apply & Restart")}
      </Button>
      <ConfirmDialog
        open={confirming}
        onOpenChange={(open) => !busy && setConfirming(open)}
        title={t("settings.app_mode_confirm_title", "Change application mode?")}
        description={confirmText}
        confirmLabel={t("settings.app_mode_confirm_yes", "Change & Restart")}
        onConfirm={() => {
          void apply();
        }}
      />
    </SectionFrame>
  );
}
