// What the Z, report and coupon tickets share: the restaurant header, the title box, the
// label-and-value rows and the closing line. Sizes are the ticket's steps times the font scale.
import type { CSSProperties, ReactNode } from "react";
import type { Translate } from "../i18n/translation";
import {
  Band,
  Ltr,
  P,
  SolidRule,
  Span,
  TailSpace,
  TicketHeader,
  useRightToLeft,
} from "./ticketParts";
import type { InvoiceSettings } from "../settings/settingsDefaults";
import type { TicketSettings } from "./ticketSettings";

/** The settings a report ticket reads; a caller may give only the restaurant and currency. */
export type ReportTicketSettings = Partial<Omit<TicketSettings, "invoiceSettings">> & {
  invoiceSettings?: Partial<InvoiceSettings>;
};

export type Px = (size: number) => number;

export const REPORT_DATE_PATTERN = "dd/MM/yy HH:mm";

/** Ticket sizes are written for a 1.5 scale; the device's font scale multiplies them. */
export function scaledPx(settings: ReportTicketSettings): Px {
  const scale = Number(settings.globalFontScale) || 1;
  return (size) => (size * scale) / 1.5;
}

/** The restaurant header with the report tickets' 80 px logo. */
export function ReportHeader(props: {
  settings: ReportTicketSettings;
  width: number;
  px: Px;
  withLogo?: boolean;
}) {
  return <TicketHeader {...props} logoSide={80} crossOrigin="anonymous" />;
}

export function TitleBox({ px, children }: { px: Px; children: ReactNode }) {
  return (
    <>
      <SolidRule />
      <P
        style={{
          fontSize: px(24),
          fontWeight: 700,
          textAlign: "center",
          textTransform: "uppercase",
          wordBreak: "break-word",
        }}
      >
        {children}
      </P>
      <SolidRule />
    </>
  );
}

export function SectionBand({ px, children }: { px: Px; children: ReactNode }) {
  return <Band style={{ fontSize: px(18), textTransform: "uppercase" }}>{children}</Band>;
}

/** A label and its value, 20 px scaled; bold when asked or on a right-to-left ticket. */
export function ValueRow({
  label,
  value,
  px,
  bold = false,
  size = 20,
  style,
}: {
  label: ReactNode;
  value: ReactNode;
  px: Px;
  bold?: boolean;
  size?: number;
  style?: CSSProperties;
}) {
  const rtl = useRightToLeft();
  return (
    <div
      style={{
        display: "flex",
        justifyContent: "space-between",
        alignItems: "baseline",
        gap: 8,
        fontSize: px(size),
        fontWeight: bold || rtl ? 700 : 400,
        ...style,
      }}
    >
      <Span style={{ wordBreak: "break-word" }}>{label}</Span>
      {value !== "" && value != null && <Ltr>{value}</Ltr>}
    </div>
  );
}

export function EndOfReport({ t, px }: { t: Translate; px: Px }) {
  return (
    <>
      <div style={{ borderTop: "2px solid #000", margin: "10px 0 6px" }} />
      <P
        style={{
          fontSize: px(20),
          fontWeight: 700,
          textAlign: "center",
          textTransform: "uppercase",
        }}
      >
        {t("zreport.end_of_report", "End of Report")}
      </P>
      <TailSpace />
    </>
  );
}
