import * as Dialog from "@radix-ui/react-dialog";
import { AlertTriangle, CheckCircle2, Loader2, Server } from "lucide-react";
import { useState } from "react";
import { isRightToLeft, useTranslation } from "./i18n";
import { isValidServerAddress, normalizeUrl } from "./serverAddress";
import { testConnection } from "./serverHealth";

type TestStatus = "idle" | "testing" | "ok" | "fail";

export function ConnectServerDialog({
  open,
  initialAddress,
  onCancel,
  onConnect,
}: {
  open: boolean;
  initialAddress: string;
  onCancel: () => void;
  onConnect: (address: string) => void;
}) {
  const { t, language } = useTranslation();
  const [address, setAddress] = useState(initialAddress);
  const [status, setStatus] = useState<TestStatus>("idle");
  const [openedWith, setOpenedWith] = useState<string | null>(null);
  if (open && openedWith !== initialAddress) {
    setOpenedWith(initialAddress);
    setAddress(initialAddress);
    setStatus("idle");
  }
  if (!open && openedWith !== null) setOpenedWith(null);

  const valid = isValidServerAddress(address);
  const runTest = async () => {
    setStatus("testing");
    setStatus((await testConnection(normalizeUrl(address))) ? "ok" : "fail");
  };
  const connect = () => {
    if (valid) onConnect(address);
  };

  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && onCancel()}>
      <Dialog.Portal>
        <Dialog.Overlay className="gate-dialog-overlay" />
        <Dialog.Content
          className="gate-dialog"
          data-testid="connect-dialog"
          dir={isRightToLeft(language) ? "rtl" : "ltr"}
        >
          <Dialog.Title className="gate-dialog-title">
            <Server size={18} aria-hidden="true" />
            {t("home.connect_server_title", "Connect to Quenzo Server")}
          </Dialog.Title>
          <Dialog.Description className="gate-muted">
            {t(
              "home.connect_server_desc",
              "Enter the address of the server hosting the restaurant database.",
            )}
          </Dialog.Description>
          <input
            className="gate-input"
            type="url"
            inputMode="url"
            autoFocus
            dir="ltr"
            value={address}
            placeholder={t("home.connect_server_placeholder", "http://192.168.1.100:8090")}
            aria-label={t("home.server_url", "Backend Server Address")}
            onChange={(event) => {
              setAddress(event.target.value);
              setStatus("idle");
            }}
            onKeyDown={(event) => {
              if (event.key === "Enter") connect();
            }}
          />
          {address.trim() !== "" && !valid ? (
            <p className="gate-invalid" role="alert">
              {t(
                "home.connect_server_invalid",
                "Enter a valid address, e.g. http://192.168.1.100:8090",
              )}
            </p>
          ) : null}
          <div className="gate-row">
            <button
              type="button"
              className="gate-button-outline"
              disabled={!valid || status === "testing"}
              onClick={runTest}
            >
              {status === "testing" ? (
                <>
                  <Loader2 size={16} className="gate-spin" aria-hidden="true" />
                  {t("home.connect_server_testing", "Testing…")}
                </>
              ) : (
                t("home.connect_server_test", "Test Connection")
              )}
            </button>
            {status === "ok" ? (
              <span className="gate-ok" data-testid="test-result">
                <CheckCircle2 size={16} aria-hidden="true" />
                {t("home.connect_server_test_ok", "Reachable")}
              </span>
            ) : null}
            {status === "fail" ? (
              <span className="gate-fail" data-testid="test-result">
                <AlertTriangle size={16} aria-hidden="true" />
                {t("home.connect_server_test_fail", "Unreachable")}
              </span>
            ) : null}
          </div>
          <div className="gate-dialog-footer">
            <button type="button" className="gate-button-outline" onClick={onCancel}>
              {t("common.cancel", "Cancel")}
            </button>
            <button type="button" className="gate-button" disabled={!valid} onClick={connect}>
              {t("home.connect_server_connect", "Connect")}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
