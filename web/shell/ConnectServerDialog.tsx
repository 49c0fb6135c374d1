import { AlertTriangle, CheckCircle2, Server } from "lucide-react";
import { useState } from "react";
import {
  Button,
  cn,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  FormMessage,
  Input,
} from "../ui";
import { useTranslation } from "../i18n/translation";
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
  const { t } = useTranslation();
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

  const result =
    status === "ok"
      ? {
          tone: "text-success",
          Icon: CheckCircle2,
          text: t("home.connect_server_test_ok", "Reachable"),
        }
      : status === "fail"
        ? {
            tone: "text-warning",
            Icon: AlertTriangle,
            text: t("home.connect_server_test_fail", "Unreachable"),
          }
        : null;

  return (
    <Dialog open={open} onOpenChange={(next) => !next && onCancel()}>
      <DialogContent data-testid="connect-dialog">
        <DialogHeader>
          <DialogTitle>
            <Server className="size-5 text-brand" aria-hidden="true" />
            {t("home.connect_server_title", "Connect to Quenzo Server")}
          </DialogTitle>
          <DialogDescription>
            {t(
              "home.connect_server_desc",
              "Enter the address of the server hosting the restaurant database.",
            )}
          </DialogDescription>
        </DialogHeader>
        <div className="flex flex-col gap-2">
          <Input
            type="url"
            inputMode="url"
            autoFocus
            dir="ltr"
            value={address}
            placeholder={t("home.connect_server_placeholder", "http://192.168.1.100:8090")}
            aria-label={t("home.server_url", "Backend Server Address")}
            aria-invalid={address.trim() !== "" && !valid}
            onChange={(event) => {
              setAddress(event.target.value);
              setStatus("idle");
            }}
            onKeyDown={(event) => {
              if (event.key === "Enter") connect();
            }}
          />
          {address.trim() !== "" && !valid ? (
            <FormMessage>
              {t(
                "home.connect_server_invalid",
                "Enter a valid address, e.g. http://192.168.1.100:8090",
              )}
            </FormMessage>
          ) : null}
        </div>
        <div className="flex items-center gap-3">
          <Button
            variant="outline"
            disabled={!valid}
            loading={status === "testing"}
            onClick={runTest}
          >
            {status === "testing"
              ? t("home.connect_server_testing", "Testing…")
              : t("home.connect_server_test", "Test Connection")}
          </Button>
          {result ? (
            <span
              className={cn("inline-flex items-center gap-1 text-sm font-medium", result.tone)}
              data-testid="test-result"
            >
              <result.Icon className="size-4" aria-hidden="true" />
              {result.text}
            </span>
          ) : null}
        </div>
        <DialogFooter>
          <Button variant="outline" onClick={onCancel}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button disabled={!valid} onClick={connect}>
            {t("home.connect_server_connect", "Connect")}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
