// The printing step's network receipt printer: address, port and a test print from the wizard.
import { useState } from "react";
import type { Translate } from "../../i18n/translation";
import { Button, Field, FormMessage, Input } from "../../ui";
import { printerPort, testNetworkPrinter } from "./networkPrinter";

type Outcome = { ok: boolean; text: string } | null;

export function NetworkPrinterField({
  host,
  port,
  onChange,
  businessName,
  t,
}: {
  host: string;
  port: string;
  onChange: (patch: { networkHost?: string; networkPort?: string }) => void;
  businessName: string;
  t: Translate;
}) {
  const [testing, setTesting] = useState(false);
  const [outcome, setOutcome] = useState<Outcome>(null);
  const portNumber = printerPort(port);
  const address = host.trim();

  const test = async () => {
    if (!address || portNumber === null) return;
    setTesting(true);
    setOutcome(null);
    const failure = await testNetworkPrinter(address, portNumber, businessName);
    setTesting(false);
    const where = `${address}:${portNumber}`;
    setOutcome(
      failure
        ? {
            ok: false,
            text: t(
              "setup.network_test_failed",
              "The printer at {{address}} did not answer: {{reason}}",
              {
                address: where,
                reason: failure,
              },
            ),
          }
        : {
            ok: true,
            text: t("setup.network_test_sent", "Test ticket sent to {{address}}.", {
              address: where,
            }),
          },
    );
  };

  return (
    <Field label={t("setup.network_printer", "Network Receipt Printer")}>
      <div className="flex flex-col gap-2" data-testid="setup-network-printer">
        <p className="text-xs text-muted-foreground">
          {t(
            "setup.network_printer_hint",
            "A receipt printer on the network, by its address and port: receipts print straight to it.",
          )}
        </p>
        <div className="flex flex-wrap items-center gap-2">
          <Input
            className="w-44"
            value={host}
            placeholder="192.168.1.100"
            aria-label={t("setup.printer_address", "Printer Address")}
            data-testid="setup-printer-host"
            onChange={(e) => {
              setOutcome(null);
              onChange({ networkHost: e.target.value });
            }}
          />
          <Input
            className="w-24"
            value={port}
            inputMode="numeric"
            placeholder="9100"
            aria-label={t("setup.printer_port", "Port")}
            data-testid="setup-printer-port"
            onChange={(e) => {
              setOutcome(null);
              onChange({ networkPort: e.target.value });
            }}
          />
          <Button
            variant="outline"
            data-testid="setup-printer-test"
            disabled={testing || !address || portNumber === null}
            onClick={() => void test()}
          >
            {t("setup.network_test", "Test Print")}
          </Button>
        </div>
        {portNumber === null ? (
          <FormMessage>
            {t("setup.port_invalid", "The port is a number from 1 to 65535.")}
          </FormMessage>
        ) : null}
        {outcome ? (
          <p
            role="status"
            data-testid="setup-printer-outcome"
            className={outcome.ok ? "text-sm text-success" : "text-sm text-destructive"}
          >
            {outcome.text}
          </p>
        ) : null}
      </div>
    </Field>
  );
}
