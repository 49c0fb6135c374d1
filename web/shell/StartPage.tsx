import { ArrowRight, Check, Globe, Monitor, Server } from "lucide-react";
import { useCallback, useEffect, useReducer, useRef, useState, type ReactNode } from "react";
import { Button, Callout, FormMessage, Input, Label, RadioCards, Spinner } from "../ui";
import { useNavigate } from "react-router";
import { useGuardStore } from "./access/sessionGuard";
import { useUserStore } from "./access/userStore";
import { ConnectServerDialog } from "./ConnectServerDialog";
import { isRightToLeft, useTranslation, type Translate } from "../i18n/translation";
import { LanguageSwitcher } from "./LanguageSwitcher";
import { SignInStep } from "./SignInStep";
import { withoutScheme } from "./serverAddress";
import { dropStartAhead } from "./startAhead";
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

const HERO_PICTURES = Array.from(
  { length: 12 },
  (_, i) => `/hero/${String(i + 1).padStart(2, "0")}.jpg`,
);
const UPDATE_MARK_MS = 3_000;

/** The home page "/": a signed-in user goes on to the till; anyone else meets the gate. */
export function StartPage({ deps = defaultGateDeps }: { deps?: GateDeps }) {
  // A session the guard has just refused stays on the gate, whatever the user store still holds.
  const refused = useGuardStore((s) => s.blockReason !== null);
  const signedIn = useUserStore((s) => s.currentUser !== null) && !refused;
  return signedIn ? <RedirectToTill /> : <StartGate deps={deps} />;
}

function RedirectToTill() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  useEffect(() => {
    // The gate is not run: a later visit to "/" must read the store afresh.
    dropStartAhead();
    void navigate("/pos", { replace: true });
  }, [navigate]);
  return (
    <main className="flex min-h-screen items-center justify-center gap-2" data-testid="redirecting">
      <Spinner /> {t("common.redirecting", "Redirecting...")}
    </main>
  );
}

/** Settles the terminal's role and its data server, then hands over to sign-in. */
function StartGate({ deps }: { deps: GateDeps }) {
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
    <main className="flex min-h-screen bg-background" data-testid="start-page">
      {/* `gate-hero` names the picture for the end-to-end checks. */}
      <aside className="gate-hero relative hidden w-1/2 overflow-hidden bg-primary lg:block">
        <img
          className="absolute inset-0 size-full object-cover"
          src={hero}
          alt={t("home.cafe_interior_alt", "Cafe interior")}
        />
        <div className="absolute inset-0 bg-gradient-to-t from-black/80 via-black/10 via-60% to-black/10" />
        <blockquote className="absolute inset-x-10 bottom-10 text-xl leading-normal text-white">
          <p dir="auto">
            "
            {t(
              "home.quote",
              "If you are the server machine, make sure to connect using the Server button.",
            )}
            "
          </p>
          <hr className="mb-2 mt-4 w-12 border-t-2 border-white/60" />
          <footer className="text-sm opacity-80">{t("home.quote_author", "")}</footer>
        </blockquote>
      </aside>
      <section
        className="relative flex flex-1 items-center justify-center p-6"
        dir={isRightToLeft(language) ? "rtl" : "ltr"}
        data-testid="gate-panel"
      >
        <div className="absolute end-4 top-4">
          <LanguageSwitcher />
        </div>
        <div className="flex w-full max-w-sm flex-col items-center gap-4">
          <img
            className="size-64 object-contain"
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
            <p
              className="flex items-center gap-2 text-muted-foreground"
              role="status"
              data-testid="gate-loading"
            >
              <Spinner />
              {t("home.loading_server", "Starting server...")}
            </p>
          ) : null}
          {state.step === "failed" ? (
            <GateAlert
              testId="gate-failed"
              title={t("home.server_start_failed", "The local server is not answering.")}
              detail={t(
                "home.server_start_failed_desc",
                "It may still be starting. Retry, or change how this terminal runs.",
              )}
            >
              <div className="mt-2 flex items-center gap-2">
                <Button onClick={() => void retryLocalServer(deps, set)}>
                  {t("home.retry", "Retry")}
                </Button>
                <Button variant="outline" onClick={() => void changeRole(deps, set)}>
                  {t("home.change", "Change")}
                </Button>
              </div>
            </GateAlert>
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
      value: "server",
      icon: <Server aria-hidden="true" />,
      label: t("home.server", "Server"),
      description: t("home.server_details", "Run local database"),
    },
    {
      value: "client",
      icon: <Monitor aria-hidden="true" />,
      label: t("home.client", "Client"),
      description: t("home.client_details", "Connect to a server"),
    },
  ];
  return (
    <div className="flex w-full flex-col gap-4" data-testid="gate-mode">
      <h1 className="text-center text-2xl font-semibold">
        {t("home.select_mode", "How are you running this app?")}
      </h1>
      <p className="text-center text-sm text-muted-foreground">
        {t(
          "home.mode_details",
          "This determines whether the local database starts or connects to a server.",
        )}
      </p>
      {state.error ? (
        <GateAlert title={t(state.error.key, state.error.fallback)} detail={state.error.detail} />
      ) : null}
      <RadioCards
        value={state.role ?? ""}
        onValueChange={(role) => onChoose(role as Role)}
        options={cards}
      />
      {/* `gate-continue` names the button for the real-app smoke run. */}
      <Button
        size="lg"
        className="gate-continue w-full"
        disabled={!state.role || state.busy}
        onClick={onContinue}
      >
        {state.busy ? (
          <Spinner label={t("common.loading", "Loading...")} />
        ) : (
          <>
            {t("home.continue", "Continue")}
            <ArrowRight className="size-5 rtl:-scale-x-100" aria-hidden="true" />
          </>
        )}
      </Button>
    </div>
  );
}

/** A failure on the start page: what went wrong, why, and what can be done. */
function GateAlert({
  title,
  detail,
  testId,
  children,
}: {
  title: string;
  detail?: string | null;
  testId?: string;
  children?: ReactNode;
}) {
  return (
    <Callout tone="destructive" className="w-full gap-1" role="alert" data-testid={testId}>
      <strong className="font-semibold">{title}</strong>
      {detail ? <p>{detail}</p> : null}
      {children}
    </Callout>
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
    <div className="flex w-full flex-col gap-4" data-testid="gate-login">
      {state.role ? (
        <Button
          variant="outline"
          size="sm"
          className="h-8 self-center rounded-full bg-muted/50 text-xs [&_svg]:size-3.5"
          onClick={() => void changeRole(deps, set)}
        >
          {isServer ? <Server aria-hidden="true" /> : <Monitor aria-hidden="true" />}
          {isServer ? t("home.server_mode", "Server Mode") : t("home.client_mode", "Client Mode")}
          {" · "}
          {t("home.change", "Change")}
        </Button>
      ) : null}
      {isServer && localIp ? (
        <p className="text-center text-sm">
          IP:{" "}
          <code dir="ltr" className="select-all rounded-sm bg-muted px-2 py-0.5">
            {`${localIp}:8090`}
          </code>
        </p>
      ) : null}
      <SignInStep error={state.error} serverVersion={serverVersion} />
      {state.role === "client" ? (
        <div className="flex flex-col gap-2 border-t border-dashed border-input pt-3">
          <Button
            variant="link"
            size="sm"
            className="self-start"
            onClick={() => setShowSettings((v) => !v)}
          >
            {showSettings
              ? t("home.hide_server_settings", "Hide Server Settings")
              : t("home.show_server_settings", "Configure Connection")}
          </Button>
          {showSettings ? (
            <div className="flex flex-col gap-2">
              <Label className="inline-flex items-center gap-1.5" htmlFor="gate-server-url">
                <Globe className="size-3.5" aria-hidden="true" />
                {t("home.server_url", "Backend Server Address")}
              </Label>
              <div className="flex items-center gap-2">
                <Input
                  id="gate-server-url"
                  dir="ltr"
                  value={state.address}
                  aria-invalid={invalid}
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
                <Button onClick={() => void update()}>
                  {updated ? (
                    <Check className="size-4" aria-label="✓" />
                  ) : (
                    t("home.update_btn", "Update")
                  )}
                </Button>
              </div>
              {invalid ? (
                <FormMessage className="text-xs">
                  {t(
                    "home.connect_server_invalid",
                    "Enter a valid address, e.g. http://192.168.1.100:8090",
                  )}
                </FormMessage>
              ) : null}
              <FormMessage tone="hint" className="text-xs">
                {t(
                  "home.server_url_help",
                  "Enter the IP or Hostname. Default port 8090 is used if not specified.",
                )}
              </FormMessage>
            </div>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
