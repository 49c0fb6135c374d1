// A promotion's gift voucher as a captured ticket: the offer in large type and a QR code of the
// code the till scans.
import { QRCodeSVG } from "qrcode.react";
import type { Promotion } from "../pos/core/promotionTypes";
import type { Translate } from "../i18n/translation";
import { hasArabic } from "../shell/textScript";
import { ReportHeader, TitleBox, scaledPx, type ReportTicketSettings } from "./reportTicketParts";
import { moneyText, toNumber, type TicketCurrency } from "./ticketFigures";
import { DashedRule, Ltr, P, TailSpace, TicketRoot } from "./ticketParts";
import { asText, fixedDateTime } from "./ticketText";

export const COUPON_TICKET_ID = "coupon-thermal-ticket";
export const COUPON_WIDTH_PX = 400;

export type CouponPromotion = Pick<Promotion, "id" | "name" | "type" | "config" | "rules">;

export interface CouponThermalTicketProps {
  promotion: CouponPromotion;
  settings: ReportTicketSettings;
  t: Translate;
}

/** What the till scans: the coupon's own code, else the promotion's id. */
export function couponCode(promotion: CouponPromotion): string {
  const code = asText(promotion.config?.couponCode);
  return promotion.type === "coupon" && code ? code : promotion.id;
}

export function couponHeadline(
  promotion: CouponPromotion,
  currency: TicketCurrency,
  t: Translate,
): string {
  const config = promotion.config ?? {};
  const value = asText(config.value);
  const kind =
    asText(config.discount_type) ||
    asText(config.valueType) ||
    asText(config.couponValueType) ||
    "percent";
  switch (promotion.type) {
    case "coupon":
      return kind === "fixed" || kind === "amount"
        ? `${moneyText(value, currency)} OFF`
        : `${value}% OFF`;
    case "discount_percent":
      return `${value}% OFF`;
    case "discount_fixed":
      return `${moneyText(value, currency)} OFF`;
    case "buy_x_get_y":
      return t("promotions.bxgy_summary", "Buy {{x}} Get {{y}} Free", {
        x: asText(config.buyQty),
        y: asText(config.getQty),
      });
    default:
      return "Special Offer";
  }
}

export function CouponThermalTicket({ promotion, settings, t }: CouponThermalTicketProps) {
  const footer = asText(settings.invoiceSettings?.footerMessage);
  const rtl = [settings.name, promotion.name, footer].some((text) => hasArabic(asText(text)));
  const px = scaledPx(settings);
  // Promotions made by the editor carry a discount type; older ones print the smaller voucher.
  const large = Boolean(promotion.config?.discount_type);
  const code = couponCode(promotion);
  const endDate = promotion.rules?.endDate;
  const minimum = promotion.rules?.minOrderAmount;

  return (
    <TicketRoot id={COUPON_TICKET_ID} rtl={rtl} width={COUPON_WIDTH_PX}>
      <ReportHeader settings={settings} width={COUPON_WIDTH_PX} px={px} withLogo={large} />
      <TitleBox px={px}>{t("promotions.ticket.title", "GIFT VOUCHER")}</TitleBox>
      <div style={{ textAlign: "center" }}>
        <P
          style={{
            fontSize: px(large ? 72 : 48),
            fontWeight: large ? 900 : 800,
            lineHeight: 1.1,
            margin: "8px 0",
          }}
        >
          {couponHeadline(promotion, settings, t)}
        </P>
        <div
          style={{
            border: "3px solid #000",
            borderRadius: 12,
            background: "#eee",
            padding: "8px 12px",
            margin: "6px 0",
            fontSize: px(large ? 24 : 20),
            fontWeight: 700,
          }}
        >
          {promotion.name}
        </div>
        {endDate && (
          <P style={{ fontSize: px(18), fontWeight: 700 }}>
            {`${t("promotions.ticket.valid_until", "Valid Until")}: `}
            <Ltr>{fixedDateTime(endDate, "dd/MM/yyyy")}</Ltr>
          </P>
        )}
        {toNumber(minimum) > 0 && (
          <P style={{ fontSize: px(18), fontWeight: 700 }}>
            {`${t("promotions.ticket.min_order", "Min. Order")}: `}
            <Ltr>{moneyText(minimum, settings)}</Ltr>
          </P>
        )}
      </div>
      <DashedRule />
      <div style={{ textAlign: "center" }}>
        <div
          style={{
            display: "inline-block",
            background: "#fff",
            border: "2px solid #000",
            padding: 8,
            margin: "6px 0",
          }}
        >
          <QRCodeSVG value={code} level="H" size={large ? 180 : 140} />
        </div>
        <P
          style={{
            fontSize: px(22),
            fontWeight: 700,
            letterSpacing: 4,
            textTransform: "uppercase",
            direction: "ltr",
          }}
        >
          {code}
        </P>
        <P style={{ fontSize: px(16), fontWeight: 700, textTransform: "uppercase" }}>
          {t("promotions.ticket.scan_hint", "Scan to Apply")}
        </P>
      </div>
      <DashedRule />
      <P style={{ fontSize: px(14), textAlign: "center" }}>
        {t(
          "promotions.ticket.terms",
          "Terms & Conditions apply. Cannot be combined with other offers unless stated. Non-transferable.",
        )}
      </P>
      <div style={{ textAlign: "center", marginTop: 10 }}>
        {footer ? (
          <P style={{ fontSize: px(18) }}>{footer}</P>
        ) : (
          <>
            <P style={{ fontSize: px(20), fontWeight: 700 }}>Thank you!</P>
            <P style={{ fontSize: px(16) }}>We hope to see you soon</P>
          </>
        )}
      </div>
      <TailSpace />
    </TicketRoot>
  );
}
