import { ArrowRight, Check, Globe, Loader2, Monitor, Server } from "lucide-react";
import { useCallback, useEffect, useReducer, useRef, useState } from "react";
import { ConnectServerDialog } from "./ConnectServerDialog";
import { isRightToLeft, useTranslation, type Translate } from "./i18n";
import { LanguageSwitcher } from "./LanguageSwitcher";
import { SignInStep } from "./SignInStep";
import { withoutScheme } from "./serverAddress";
import {
  changeRole,
  confirmRole,
  connectClient,
  defaultGateDeps,
  initialGateState,
  KEY_SERVER_URL,
  reduceGate,
  retryLocalServer,
  runStartup,
  updateServerAddress,
  type GateDeps,
  type GateState,
  type Role,
} from "./startupGate";
import "./startPage.css";

const HERO_PICTURES = Array.from(
  { length: 12 },
  (_, i) => `/hero/${String(i + 1).padStart(2, "0")}.jpg`,
);
const UPDATE_MARK_MS = 3_000;

/** The home page "/": settles the terminal's role and its data server, then hands over to sign-in. */
export function StartPage({ deps = defaultGateDeps }: { deps?: GateDeps }) {
  const { t, language } = useTranslation();
  const [state, dispatch] = useReducer(
    (current: GateState, patch: Partial<GateState>) => reduceGate(current, patch),
    initialGateState,
  );
  const set = useCallback((patch: Partial<GateState>) => dispatch(patch), []);
  const [hero] = useState(() => HERO_PICTURES[Math.floor(Math.random() * HERO_PICTURES.length)]);
  const [dialog, setDialog] = useState<{ open: boolean; address: string }>({
    open: false,
    address: "",
  });
  const [serverVersion, setServerVersion] = useState(0);
  const started = useRef(false);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void runStartup(deps, set);
  }, [deps, set]);

  const onContinue = async () => {
    if (!state.role || state.busy) return;
    if (state.role === "server") {
      await confirmRole("server", deps, set);
      return;
    }
    const stored = await deps.store.getItem<string>(KEY_SERVER_URL);
    setDialog({ open: true, address: typeof stored === "string" ? withoutScheme(stored) : "" });
  };

  return (
    <main className="gate" data-testid="start-page">
      <aside className="gate-hero">
        <img src={hero} alt={t("home.cafe_interior_alt", "Cafe interior")} />
        <div className="gate-hero-shade" />
        <blockquote className="gate-quote">
          <p dir="auto">
            "
            {t(
              "home.quote",
              "If you are the server machine, make sure to connect using the Server button.",
            )}
            "
          </p>
          <hr />
          <footer>{t("home.quote_author", "")}</footer>
        </blockquote>
      </aside>
      <section
        className="gate-panel"
        dir={isRightToLeft(language) ? "rtl" : "ltr"}
        data-testid="gate-panel"
      >
        <div className="gate-corner">
          <LanguageSwitcher />
        </div>
        <div className="gate-column">
          <img
            className="gate-logo"
            src="/tarvelin-logo.png"
            width={256}
            height={256}
            alt={t("home.logo_alt", "Tarvelin Logo")}
          />
          {state.step === "mode" ? (
            <ModeStep
              state={state}
              t={t}
              onChoose={(role) => set({ role })}
              onContinue={onContinue}
            />
          ) : null}
          {state.step === "loading" ? (
            <p className="gate-loading" role="status" data-testid="gate-loading">
              <Loader2 size={18} className="gate-spin" aria-hidden="true" />
              {t("home.loading_server", "Starting server...")}
            </p>
          ) : null}
          {state.step === "failed" ? (
            <div className="gate-error" role="alert" data-testid="gate-failed">
              <strong>{t("home.server_start_failed", "The local server is not answering.")}</strong>
              <p>
                {t(
                  "home.server_start_failed_desc",
                  "It may still be starting. Retry, or change how this terminal runs.",
                )}
              </p>
              <div className="gate-row">
                <button
                  type="button"
                  className="gate-button"
                  onClick={() => void retryLocalServer(deps, set)}
                >
                  {t("home.retry", "Retry")}
                </button>
                <button
                  type="button"
                  className="gate-button-outline"
                  onClick={() => void changeRole(deps, set)}
                >
                  {t("home.change", "Change")}
                </button>
              </div>
            </div>
          ) : null}
          {state.step === "login" ? (
            <LoginStep
              state={state}
              deps={deps}
              t={t}
              set={set}
              serverVersion={serverVersion}
              onServerChanged={() => setServerVersion((v) => v + 1)}
            />
          ) : null}
        </div>
      </section>
      <ConnectServerDialog
        open={dialog.open}
        initialAddress={dialog.address}
        onCancel={() => setDialog({ open: false, address: "" })}
        onConnect={(address) => {
          setDialog({ open: false, address: "" });
          void connectClient(address, deps, set);
        }}
      />
    </main>
  );
}

function ModeStep({
  state,
  t,
  onChoose,
  onContinue,
}: {
  state: GateState;
  t: Translate;
  onChoose: (role: Role) => void;
  onContinue: () => void;
}) {
  const cards = [
    {
      role: "server" as const,
      Icon: Server,
      title: t("home.server", "Server"),
      details: t("home.server_details", "Run local database"),
    },
    {
      role: "client" as const,
      Icon: Monitor,
      title: t("home.client", "Client"),
      details: t("home.client_details", "Connect to a server"),
    },
  ];
  return (
    <div className="gate-step" data-testid="gate-mode">
      <h1 className="gate-title">{t("home.select_mode", "How are you running this app?")}</h1>
      <p className="gate-muted">
        {t(
          "home.mode_details",
          "This determines whether the local database starts or connects to a server.",
        )}
      </p>
      {state.error ? (
        <div className="gate-error" role="alert">
          <strong>{t(state.error.key, state.error.fallback)}</strong>
          {state.error.detail ? <p>{state.error.detail}</p> : null}
        </div>
      ) : null}
      <div className="gate-cards" role="radiogroup">
        {cards.map(({ role, Icon, title, details }) => (
          <button
            key={role}
            type="button"
            role="radio"
            aria-checked={state.role === role}
            className={state.role === role ? "gate-card gate-card-chosen" : "gate-card"}
            onClick={() => onChoose(role)}
          >
            <Icon size={28} aria-hidden="true" />
            <span className="gate-card-title">{title}</span>
            <span className="gate-muted">{details}</span>
            {state.role === role ? <span className="gate-card-dot" aria-hidden="true" /> : null}
          </button>
        ))}
      </div>
      <button
        type="button"
        className="gate-button gate-continue"
        disabled={!state.role || state.busy}
        onClick={onContinue}
      >
        {state.busy ? (
          <Loader2 size={18} className="gate-spin" aria-label={t("common.loading", "Loading...")} />
        ) : (
          <>
            {t("home.continue", "Continue")}
            <ArrowRight size={18} className="gate-flip" aria-hidden="true" />
          </>
        )}
      </button>
    </div>
  );
}

function LoginStep({
  state,
  deps,
  t,
  set,
  serverVersion,
  onServerChanged,
}: {
  state: GateState;
  deps: GateDeps;
  t: Translate;
  set: (patch: Partial<GateState>) => void;
  serverVersion: number;
  onServerChanged: () => void;
}) {
  const [localIp, setLocalIp] = useState("");
  const [showSettings, setShowSettings] = useState(false);
  const [invalid, setInvalid] = useState(false);
  const [updated, setUpdated] = useState(false);
  const isServer = state.role === "server";

  useEffect(() => {
    if (!isServer) return;
    let live = true;
    deps
      .invoke("get_local_ip")
      .then((ip) => live && typeof ip === "string" && setLocalIp(ip))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [isServer, deps]);

  useEffect(() => {
    if (!updated) return;
    const timer = setTimeout(() => setUpdated(false), UPDATE_MARK_MS);
    return () => clearTimeout(timer);
  }, [updated]);

  const update = async () => {
    if (state.address.trim() === "") return;
    const accepted = await updateServerAddress(state.address, deps);
    setInvalid(!accepted);
    if (!accepted) return;
    setUpdated(true);
    onServerChanged();
  };

  return (
    <div className="gate-step" data-testid="gate-login">
      {state.role ? (
        <button type="button" className="gate-pill" onClick={() => void changeRole(deps, set)}>
          {isServer ? (
            <Server size={14} aria-hidden="true" />
          ) : (
            <Monitor size={14} aria-hidden="true" />
          )}
          {isServer ? t("home.server_mode", "Server Mode") : t("home.client_mode", "Client Mode")}
          {" · "}
          {t("home.change", "Change")}
        </button>
      ) : null}
      {isServer && localIp ? (
        <p className="gate-ip">
          IP: <code dir="ltr">{`${localIp}:8090`}</code>
        </p>
      ) : null}
      <SignInStep error={state.error} serverVersion={serverVersion} />
      {state.role === "client" ? (
        <div className="gate-settings">
          <button type="button" className="gate-link" onClick={() => setShowSettings((v) => !v)}>
            {showSettings
              ? t("home.hide_server_settings", "Hide Server Settings")
              : t("home.show_server_settings", "Configure Connection")}
          </button>
          {showSettings ? (
            <div className="gate-settings-panel">
              <label className="gate-label" htmlFor="gate-server-url">
                <Globe size={14} aria-hidden="true" />
                {t("home.server_url", "Backend Server Address")}
              </label>
              <div className="gate-row">
                <input
                  id="gate-server-url"
                  className="gate-input"
                  dir="ltr"
                  value={state.address}
                  placeholder={t("home.server_url_placeholder", "192.168.x.x")}
                  onChange={(event) => {
                    set({ address: event.target.value });
                    setUpdated(false);
                    setInvalid(false);
                  }}
                  onKeyDown={(event) => {
                    if (event.key === "Enter") void update();
                  }}
                />
                <button type="button" className="gate-button" onClick={() => void update()}>
                  {updated ? <Check size={16} aria-label="✓" /> : t("home.update_btn", "Update")}
                </button>
              </div>
              {invalid ? (
                <p className="gate-invalid" role="alert">
                  {t(
                    "home.connect_server_invalid",
                    "Enter a valid address, e.g. http://192.168.1.100:8090",
                  )}
                </p>
              ) : null}
              <p className="gate-muted">
                {t(
                  "home.server_url_help",
                  "Enter the IP or Hostname. Default port 8090 is used if not specified.",
                )}
              </p>
            </div>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
