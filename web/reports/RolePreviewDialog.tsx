import { subHours } from "date-fns";
import { useMemo, useState } from "react";
import { accessHas, resolveEffective } from "../shell/access/effective";
import { useRolesStore } from "../shell/access/rolesStore";
import type { Translate } from "../i18n/translation";
import { useSettingsStore } from "../settings/useSettingsStore";
import {
  Badge,
  Button,
  Dialog,
  DialogContent,
  DialogHeader,
  DialogTitle,
  EmptyState,
  cn,
} from "../ui";
import { maskZReport } from "../printing/zReport";
import { ZReportTicket } from "../printing/ZReportTicket";

function sampleReport(now: Date) {
  return {
    type: "Z",
    reportNumber: "Z-000123",
    startTime: subHours(now, 8),
    endTime: now,
    cashierName: "Sample Cashier",
    financials: { grossSales: 1450, netSales: 1305, tax: 130, discounts: 145, refunds: 30 },
    payments: { cash: 800, card: 480, other: 25 },
    cashDrawer: {
      openingBalance: 200,
      cashIn: 800,
      cashOut: 50,
      expectedCash: 950,
      actualCash: 945,
      difference: -5,
    },
    stats: { totalOrders: 48, canceledOrders: 3, averageTicket: 27.19 },
    categories: [
      { name: "Burgers", value: 620 },
      { name: "Drinks", value: 310 },
      { name: "Sides", value: 240 },
    ],
  };
}

/** What each role sees of a printed Z report, on a fixed sample. */
export function RolePreviewDialog({
  open,
  onOpenChange,
  t,
  language,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  t: Translate;
  language: string;
}) {
  const roles = useRolesStore((s) => s.roles);
  const info = useSettingsStore((s) => s.restaurantInfo);
  const symbol = useSettingsStore((s) => s.currencySymbol);
  const position = useSettingsStore((s) => s.currencyPosition);
  const space = useSettingsStore((s) => s.currencySpace);
  const [chosen, setChosen] = useState<string>("");
  const selected =
    chosen || (roles.some((r) => r.id === "cashier") ? "cashier" : (roles[0]?.id ?? ""));
  const access = useMemo(() => resolveEffective(selected, roles), [selected, roles]);
  const canView = accessHas(access, "reports.z_report.view");
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent size="xl" aria-describedby={undefined}>
        <DialogHeader>
          <DialogTitle>{t("zpreview.title", "Z Report — Preview by Role")}</DialogTitle>
          <p className="text-sm text-muted-foreground">
            {t(
              "zpreview.subtitle",
              "See exactly what each role sees before printing. Masked amounts show ••••.",
            )}
          </p>
        </DialogHeader>
        <div className="grid gap-4 md:grid-cols-[12rem_1fr]">
          <div className="flex flex-col gap-1">
            {roles.map((r) => (
              <Button
                key={r.id}
                variant="ghost"
                className={cn("justify-start", r.id === selected && "bg-accent")}
                onClick={() => setChosen(r.id)}
              >
                <Badge variant="secondary">{(r.name || "?").charAt(0).toUpperCase()}</Badge>
                {r.name}
              </Button>
            ))}
          </div>
          <div className="flex justify-center">
            {!canView ? (
              <EmptyState
                title={t("zpreview.cannot_view", "This role cannot view the Z Report.")}
              />
            ) : (
              <ZReportTicket
                data={maskZReport(sampleReport(new Date()), (p) => accessHas(access, p))}
                settings={{
                  name: info?.name || "Quenzo",
                  address: info?.address,
                  phone: info?.phone,
                  logoUrl: typeof info?.logoUrl === "string" ? info.logoUrl : undefined,
                  currencySymbol: symbol || "$",
                  currencyPosition: position,
                  currencySpace: space,
                }}
                t={t}
                language={language}
                width={360}
              />
            )}
          </div>
        </div>
      </DialogContent>
    </Dialog>
  );
}
