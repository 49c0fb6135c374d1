// The captured ticket of any type (receipt, kitchen ticket, invoice, report, statement), right
// to left when its texts are Arabic. Sizes follow the device's font scale.
import type { CSSProperties, ReactNode } from "react";
import { getDisplayOrderNumber } from "../pos/orders/orderNumbers";
import { hasArabic } from "../shell/textScript";
import type { PrintedOrder, PrintItem } from "./printedOrder";
import {
  Band,
  DashedRule,
  DottedRule,
  Ltr,
  P,
  PagerBox,
  QrImage,
  SolidRule,
  Span,
  TailSpace,
  Td,
  Th,
  TicketHeader,
  TicketRoot,
  useRightToLeft,
  ItemTable,
} from "./ticketParts";
import type { TicketSettings } from "./ticketSettings";
import {
  addonPrice,
  addonsOf,
  arabicOrderType,
  customerAddress as addressText,
  fixedDateTime,
  quantityText,
  selectionName,
} from "./ticketText";
import {
  fixed2,
  isSectionRow,
  loyaltyLines,
  moneyText,
  sectionTitle,
  toNumber,
  receiptTotals,
  LOYALTY_LABELS,
} from "./ticketFigures";

export type ThermalTicketType = "receipt" | "kitchen" | "invoice" | "report";

export interface ThermalTicketProps {
  order: PrintedOrder;
  settings: TicketSettings;
  cashierName?: string;
  isDeletion?: boolean;
  duplicateLabel?: string;
  type?: ThermalTicketType;
  width?: number;
  hideHeader?: boolean;
  sortItemsByCategory?: boolean;
  showCategoryTitle?: boolean;
  /** Kitchen tickets: the routing's "Station: …" line, printed under the header. */
  stationHeader?: string;
}

const FINANCIALS = "Customer Financials";

/** Right to left when a text the customer reads is Arabic. */
export function isRightToLeftTicket(order: PrintedOrder, settings: TicketSettings): boolean {
  return (
    hasArabic(settings.name) ||
    order.items.some((item) => hasArabic(item.name)) ||
    hasArabic(order.note ?? "") ||
    hasArabic(String(settings.invoiceSettings?.footerMessage ?? "")) ||
    hasArabic(order.reportTitle ?? "")
  );
}

function Row({
  label,
  value,
  style,
}: {
  label: ReactNode;
  value: ReactNode;
  style?: CSSProperties;
}) {
  return (
    <div style={{ display: "flex", justifyContent: "space-between", gap: 8, ...style }}>
      <Span>{label}</Span>
      <Ltr>{value}</Ltr>
    </div>
  );
}

export function ThermalTicket({
  order,
  settings,
  cashierName = "System",
  isDeletion = false,
  duplicateLabel,
  type = "receipt",
  width = 400,
  hideHeader = false,
  sortItemsByCategory = false,
  showCategoryTitle = false,
  stationHeader,
}: ThermalTicketProps) {
  const rtl = isRightToLeftTicket(order, settings);
  const kitchen = type === "kitchen";
  const twoColumn = kitchen && !settings.printKitchenTicketWithPrices;
  const report = type === "report" || order.orderType === "report";
  const financials = order.orderType === FINANCIALS;
  const scale = (kitchen ? settings.kitchenFontScale : settings.globalFontScale) || 1;
  const px = (size: number) => (size * scale) / 1.5;
  const bold = rtl ? 700 : undefined;
  const money = (value: unknown) => moneyText(value, settings);
  const totals = receiptTotals(order);
  const invoice = settings.invoiceSettings;
  const orderType = order.orderType ?? "";
  const typeKey = orderType.toLowerCase();

  const title =
    order.reportTitle ||
    (financials
      ? "FINANCIAL STATEMENT"
      : type === "invoice"
        ? "TAX INVOICE"
        : type === "receipt" || kitchen
          ? getDisplayOrderNumber(order)
          : "REPORT");
  const kiosk =
    order.sourceType === "KIOSK" &&
    order.kioskOrderNumber &&
    order.kioskOrderNumber !== order.orderNumber
      ? order.kioskOrderNumber
      : "";
  const table = order.tableName || order.table?.name || "";
  const customer = order.customer;
  const customerName = order.customerName || customer?.name || "";
  const showCustomer = invoice?.showCustomerInfo !== false && (!!order.customerName || !!customer);
  const customerPhone = customer?.phone || order.customerPhone || "";
  const customerAddress =
    (typeof customer?.address === "string" ? customer.address : "") ||
    (typeof order.customerAddress === "string" ? order.customerAddress : "") ||
    addressText(customer?.address);
  const typeWord = rtl ? arabicOrderType(orderType) : orderType.toUpperCase();

  const columns = twoColumn ? ["15%", "85%"] : ["10%", "45%", "20%", "25%"];
  const span = columns.length;
  const alignEnd: CSSProperties = rtl ? { textAlign: "right" } : {};
  const loyalty = loyaltyLines(order);
  const footer = String(invoice?.footerMessage ?? "");

  const itemRows = (item: PrintItem, key: string) => {
    if (isSectionRow(item)) {
      return (
        <tr key={key}>
          <Td
            colSpan={span}
            style={{
              fontSize: px(18),
              fontWeight: 700,
              textTransform: "uppercase",
              borderTop: "1px solid #000",
              borderBottom: "1px solid #000",
              padding: "4px 0",
            }}
          >
            {sectionTitle(item)}
          </Td>
        </tr>
      );
    }
    const quantity = item.quantity === "" ? "" : quantityText(item);
    const rows: ReactNode[] = [
      <tr key={key}>
        <Td style={{ fontSize: px(18), ...alignEnd }}>
          <Ltr>{quantity}</Ltr>
        </Td>
        <Td style={{ fontSize: px(24), fontWeight: 700, wordBreak: "break-word" }}>{item.name}</Td>
        {!twoColumn && (
          <>
            <Td style={{ fontSize: px(18), textAlign: "right" }}>
              <Ltr>{fixed2(item.basePrice)}</Ltr>
            </Td>
            <Td style={{ fontSize: px(20), fontWeight: 700, textAlign: "right" }}>
              <Ltr>{fixed2(item.totalPrice)}</Ltr>
            </Td>
          </>
        )}
      </tr>,
    ];
    const variant = selectionName(item.selectedVariant);
    if (variant) {
      rows.push(
        <tr key={`${key}-v`}>
          <Td />
          <Td
            colSpan={span - 1}
            style={
              rtl
                ? { fontSize: px(22), fontWeight: 700 }
                : { fontSize: px(18), fontStyle: "italic" }
            }
          >
            {`- ${variant}`}
          </Td>
        </tr>,
      );
    }
    addonsOf(item).forEach((addon, i) => {
      const qty = item.quantity;
      const qtyNumber = typeof qty === "number" ? qty : Number.NaN;
      const price = addonPrice(addon);
      rows.push(
        <tr key={`${key}-a${i}`}>
          <Td style={{ fontSize: px(18), ...alignEnd }}>
            <Ltr>{twoColumn ? "" : String(qty ?? "")}</Ltr>
          </Td>
          <Td style={{ fontSize: px(24), fontWeight: 700 }}>{`+ ${selectionName(addon)}`}</Td>
          {!twoColumn && (
            <>
              <Td style={{ fontSize: px(18), textAlign: "right" }}>
                <Ltr>{price.toFixed(2)}</Ltr>
              </Td>
              <Td style={{ fontSize: px(20), textAlign: "right" }}>
                <Ltr>{Number.isFinite(qtyNumber) ? (price * qtyNumber).toFixed(2) : ""}</Ltr>
              </Td>
            </>
          )}
        </tr>,
      );
    });
    if (item.note) {
      rows.push(
        <tr key={`${key}-n`}>
          <Td />
          <Td
            colSpan={span - 1}
            style={
              rtl
                ? { fontSize: px(22), fontWeight: 700, textAlign: "right" }
                : { fontSize: px(18), fontStyle: "italic" }
            }
          >
            {`* ${item.note}`}
          </Td>
        </tr>,
      );
    }
    return rows;
  };

  return (
    <TicketRoot rtl={rtl} width={width}>
      {duplicateLabel && <Band style={{ fontSize: px(24) }}>{duplicateLabel}</Band>}

      {!hideHeader && <TicketHeader settings={settings} width={width} px={px} />}
      {kitchen && stationHeader && (
        <P style={{ fontSize: px(20), fontWeight: 700, textAlign: "center", marginTop: 4 }}>
          {stationHeader}
        </P>
      )}

      {isDeletion && (
        <Band style={{ fontSize: px(20), textTransform: "uppercase" }}>DELETION NOTICE</Band>
      )}

      <SolidRule />
      <P
        style={{
          fontSize: px(24),
          fontWeight: 700,
          textAlign: "center",
          textTransform: "uppercase",
        }}
      >
        {title}
      </P>
      {kiosk && (
        <P style={{ fontSize: px(18), fontWeight: 700, textAlign: "center" }}>
          {"KO: "}
          <Ltr>{kiosk}</Ltr>
        </P>
      )}
      <SolidRule />

      <div style={{ fontSize: px(18), fontWeight: bold }}>
        <Row label="Date / Time" value={fixedDateTime(order.timestamp, "dd/MM/yy HH:mm")} />
        <div style={{ display: "flex", justifyContent: "space-between", gap: 8 }}>
          <Span>{`User: ${cashierName || "Unknown"}`}</Span>
          {table && <Span>{`Table: ${table}`}</Span>}
        </div>
        {showCustomer && (
          <>
            <DottedRule />
            <P style={{ fontSize: px(20), fontWeight: 700 }}>{`Customer: ${customerName}`}</P>
            {customerPhone && (
              <P>
                {"Tel: "}
                <Ltr>{customerPhone}</Ltr>
              </P>
            )}
            {customerAddress && <P>{`Addr: ${customerAddress}`}</P>}
          </>
        )}
        <PagerBox pager={order.pagerNumber} withHash labelPx={px(12)} numberPx={36} />
      </div>

      <DashedRule />

      {!report && (
        <>
          {kitchen ? (
            <Band style={{ fontSize: px(20), textTransform: "uppercase" }}>{typeWord}</Band>
          ) : typeKey === "takeaway" || typeKey === "delivery" ? (
            <>
              <Band style={{ fontSize: px(30), padding: "14px 4px" }}>{typeWord}</Band>
              {typeKey === "delivery" && order.livreurName && (
                <div style={{ textAlign: "center" }}>
                  <P style={{ fontSize: px(18), fontWeight: 700 }}>
                    {`${rtl ? "السائق" : "Driver"}: ${order.livreurName}`}
                  </P>
                  {order.livreurPhone && (
                    <P style={{ fontSize: px(16) }}>
                      <Ltr>{order.livreurPhone}</Ltr>
                    </P>
                  )}
                </div>
              )}
            </>
          ) : (
            <P
              style={{
                fontSize: px(20),
                fontWeight: 700,
                textAlign: "center",
                textTransform: "uppercase",
              }}
            >
              {typeWord}
            </P>
          )}
          <DashedRule />
        </>
      )}

      <ItemTable
        style={{
          width: "100%",
          borderCollapse: "collapse",
          tableLayout: "fixed",
          fontSize: px(20),
          lineHeight: rtl ? 1.45 : undefined,
        }}
        columns={columns}
        headStyle={{ fontSize: px(16) }}
        items={order.items}
        grouped={sortItemsByCategory}
        showTitles={showCategoryTitle}
        titleStyle={{ fontSize: px(20), fontWeight: 700, textTransform: "uppercase" }}
        renderItem={itemRows}
      >
        <Th style={{ textAlign: rtl ? "right" : "left" }}>QTY</Th>
        <Th style={{ textAlign: rtl ? "right" : "left" }}>ITEM</Th>
        {!twoColumn && (
          <>
            <Th style={{ textAlign: "right" }}>PU</Th>
            <Th style={{ textAlign: "right" }}>PRICE</Th>
          </>
        )}
      </ItemTable>

      {!twoColumn && (
        <div style={{ fontSize: px(20), fontWeight: bold, marginTop: 8 }}>
          <Row label={financials ? "Total Billed" : "Subtotal"} value={money(order.subtotal)} />
          {financials ? (
            <Row label="Total Paid" value={money(order.discount)} style={{ fontWeight: 700 }} />
          ) : (
            toNumber(order.discount) > 0 && (
              <Row label="Discount" value={`-${money(order.discount)}`} />
            )
          )}
          {invoice?.showTax !== false && toNumber(order.tax) > 0 && (
            <Row
              label={`${invoice?.taxName || "Tax"} ${Number(invoice?.taxRate) || 0}%`}
              value={money(order.tax)}
            />
          )}
          {!financials && totals.tip > 0 && <Row label="Tip" value={money(totals.tip)} />}
          <DashedRule />
          <Row
            label={financials ? "Balance Due" : "TOTAL"}
            value={money(financials ? order.total : totals.total)}
            style={{ fontSize: px(30), fontWeight: 700 }}
          />
          <DashedRule />
          <div style={rtl ? { fontSize: px(18), fontWeight: 700 } : { fontSize: px(12) }}>
            {financials ? (
              <>
                {order.paymentMethod && (
                  <Row label="Payment Method" value={String(order.paymentMethod).toUpperCase()} />
                )}
                <Row label="Received" value={money(order.amountPaid ?? order.total)} />
              </>
            ) : (
              totals.payments.map((p, i) => (
                <Row
                  key={`${p.method}-${i}`}
                  label={`Payment (${p.method})`}
                  value={money(p.amount)}
                />
              ))
            )}
            {totals.cashTendered > 0 && (
              <Row label="Cash Tendered" value={money(totals.cashTendered)} />
            )}
            {totals.change > 0 && (
              <Row label="Change Due" value={money(totals.change)} style={{ fontWeight: 700 }} />
            )}
            {loyalty.map((line) => (
              <Row
                key={line.key}
                label={LOYALTY_LABELS[line.key]}
                value={line.value}
                style={{
                  fontWeight: line.key === "balance" ? 700 : undefined,
                  fontSize:
                    !rtl && (line.key === "previous" || line.key === "available") ? 10 : undefined,
                }}
              />
            ))}
          </div>
        </div>
      )}

      {order.note && (
        <div style={{ marginTop: 8 }}>
          <P style={{ fontSize: px(16), fontWeight: 700, textTransform: "uppercase" }}>
            Order Message:
          </P>
          <P
            style={
              rtl
                ? { fontSize: px(22), fontWeight: 700, textAlign: "right", lineHeight: 1.7 }
                : { fontSize: px(18), fontStyle: "italic" }
            }
          >
            {order.note}
          </P>
          <DashedRule />
        </div>
      )}

      {order.qrCodeDataUrl && (
        <div style={{ textAlign: "center" }}>
          <DashedRule />
          <QrImage src={order.qrCodeDataUrl} />
          {order.qrCaption && (
            <P style={{ fontSize: px(20), fontWeight: 700, direction: "ltr" }}>{order.qrCaption}</P>
          )}
          <P style={{ fontSize: px(16), fontWeight: 700 }}>
            {rtl ? "امسح للموافقة" : "Scan to approve"}
          </P>
        </div>
      )}

      <Footer message={footer} px={px} />
      <TailSpace />
    </TicketRoot>
  );
}

function Footer({ message, px }: { message: string; px: (n: number) => number }) {
  const rtl = useRightToLeft();
  if (message) {
    return (
      <div style={{ textAlign: "center", marginTop: 10, lineHeight: rtl ? 1.7 : undefined }}>
        <P
          style={
            rtl
              ? { fontSize: px(20) }
              : { fontSize: px(18), fontWeight: hasArabic(message) ? 700 : undefined }
          }
        >
          {message}
        </P>
      </div>
    );
  }
  return (
    <div style={{ textAlign: "center", marginTop: 10 }}>
      <P style={{ fontSize: px(20), fontWeight: 700 }}>Thank you!</P>
      <P style={{ fontSize: px(18) }}>Please visit us again</P>
    </div>
  );
}
