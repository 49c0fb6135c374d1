// The ticket as a PDF document: receipts, kitchen tickets, invoices and reports, on roll paper
// (80 or 58 mm, with an estimated height) or A4. Standard PDF fonts have no Arabic, so Arabic
// runs fall back to the bundled Noto Sans Arabic once it is registered (pdfFonts.ts).
import { Document, Image, Page, Text, View } from "@react-pdf/renderer";
import type { ReactNode } from "react";
import { useSettingsStore } from "../settings/useSettingsStore";
import { getCategoryNameMap, groupItemsByCategory } from "./categoryGroups";
import {
  customerAddressOf,
  customerNameOf,
  documentMetrics,
  documentPageSize,
  footerText,
  headerLogo,
  isKitchenWithoutPrices,
  itemsOf,
  printsCustomerBlock,
  printsTotals,
  type DocumentData,
  type DocumentSettings,
  type DocumentType,
} from "./documentLayout";
import { pdfFontFamily } from "./pdfFonts";
import { normalizeConfig, type PrintConfig } from "./printConfig";
import type { PrintItem } from "./printedOrder";
import {
  addonPrice,
  addonsOf,
  isWeightLine,
  latinOrderType,
  localDateTime,
  quantityText,
  selectionName,
} from "./ticketText";
import { loyaltyLines, moneyText, receiptTotals, toNumber, LOYALTY_LABELS } from "./ticketFigures";

export interface DocumentRendererProps {
  config?: Partial<PrintConfig>;
  type: DocumentType;
  data: DocumentData;
  settings: DocumentSettings;
  /** Kitchen tickets: the routing's "Station: …" line, printed under the header. */
  stationHeader?: string;
}

const FINANCIALS = "Customer Financials";

/** The page font: the configured one, else Helvetica for the modern preset, else Courier. */
export function pageFontOf(config: Pick<PrintConfig, "fontFamily" | "layoutPreset">): string {
  if (config.fontFamily) return config.fontFamily;
  return config.layoutPreset === "modern" ? "Helvetica" : "Courier";
}

/** "" for no value; the restaurant's own settings when the document's carry no symbol. */
export function documentMoney(value: unknown, settings: DocumentSettings): string {
  if (value == null) return "";
  return moneyText(value, settings.currencySymbol ? settings : useSettingsStore.getState());
}

const BLACK = "#000";
const LIGHT = "#bbb";

function Line({
  label,
  value,
  size,
  bold = true,
}: {
  label: string;
  value: string;
  size?: number;
  bold?: boolean;
}) {
  return (
    <View
      style={{
        flexDirection: "row",
        justifyContent: "space-between",
        marginBottom: 2,
        fontSize: size,
        fontWeight: bold ? 700 : 400,
      }}
    >
      <Text>{label}</Text>
      <Text>{value}</Text>
    </View>
  );
}

const Rule = ({ color = BLACK, dashed = false }: { color?: string; dashed?: boolean }) => (
  <View
    style={{
      borderBottomWidth: 1,
      borderBottomColor: color,
      borderBottomStyle: dashed ? "dashed" : "solid",
      marginVertical: 4,
    }}
  />
);

export function DocumentRenderer({
  config: given,
  type,
  data,
  settings,
  stationHeader,
}: DocumentRendererProps) {
  const config = normalizeConfig(given);
  const { o } = documentMetrics(config, settings);
  const pageSize = documentPageSize(config, type, data, settings);
  const margins = config.margins;
  const kitchen = type === "kitchen";
  const noPrices = isKitchenWithoutPrices(type, settings);
  const financials = data.orderType === FINANCIALS;
  const receipt = type === "receipt";
  const figure = (value: unknown) =>
    receipt
      ? value == null || value === ""
        ? ""
        : toNumber(value).toFixed(2)
      : documentMoney(value, settings);
  const money = (value: unknown) => documentMoney(value, settings);
  const totals = receiptTotals(data);

  const logo = headerLogo(config, settings);
  const align =
    config.logoAlignment === "left"
      ? "flex-start"
      : config.logoAlignment === "right"
        ? "flex-end"
        : "center";
  const textAlign =
    config.logoAlignment === "left"
      ? "left"
      : config.logoAlignment === "right"
        ? "right"
        : "center";
  const name = settings.name || config.businessName;
  const address = settings.address || config.businessAddress;
  const phone = settings.phone || config.businessPhone;

  const title = financials
    ? "FINANCIAL STATEMENT"
    : type === "invoice"
      ? "TAX INVOICE"
      : receipt || kitchen
        ? String(data.orderNumber ?? "")
        : data.reportTitle || "SYS REPORT";
  const kiosk = data.sourceType === "KIOSK" && data.kioskOrderNumber ? data.kioskOrderNumber : "";
  const orderType = String(data.orderType ?? "");
  const typeKey = orderType.toLowerCase();
  const pager = String(data.pagerNumber ?? "").trim();
  const table = data.tableName || data.table?.name || "";
  const customer = data.customer;
  const items = itemsOf(data);
  const groups = config.sortItemsByCategory
    ? groupItemsByCategory(items, getCategoryNameMap())
    : [{ key: "all", title: "", items }];
  const cols = noPrices
    ? { item: "85%", qty: "15%", qtyAlign: "right" as const }
    : { item: "45%", qty: "10%", qtyAlign: "center" as const };
  const loyalty = loyaltyLines(data);
  const footer = footerText(config, settings);

  const itemBlock = (item: PrintItem, key: string): ReactNode => {
    const quantity = item.quantity;
    const weightLine = isWeightLine(item);
    const lineTotal =
      item.totalPrice != null
        ? item.totalPrice
        : item.basePrice != null
          ? toNumber(quantity) * toNumber(item.basePrice)
          : null;
    const variant = selectionName(item.selectedVariant);
    return (
      <View key={key} style={{ marginBottom: 2 }} wrap={false}>
        <View style={{ flexDirection: "row" }}>
          <Text
            style={{
              width: cols.item,
              fontSize: item.isSpecial ? o + 2 : o - 1,
              fontWeight: item.isSpecial ? 700 : 400,
            }}
          >
            {item.name}
            {weightLine && item.weight ? (
              <Text style={{ fontSize: o - 3 }}>{` (${quantityText(item)})`}</Text>
            ) : null}
            {item.isTakeaway ? <Text style={{ fontWeight: 700 }}> (Takeaway)</Text> : null}
          </Text>
          <Text style={{ width: cols.qty, textAlign: cols.qtyAlign, fontSize: o - 1 }}>
            {weightLine
              ? `${item.weight ?? 0} ${item.weightUnit || item.weight_unit || "kg"}`
              : String(quantity ?? "")}
          </Text>
          {!noPrices && (
            <>
              <Text style={{ width: "20%", textAlign: "right", fontSize: o - 1 }}>
                {figure(item.basePrice)}
              </Text>
              <Text style={{ width: "25%", textAlign: "right", fontSize: o - 1 }}>
                {figure(lineTotal)}
              </Text>
            </>
          )}
        </View>
        {variant ? (
          <Text style={{ fontSize: o - 2, fontStyle: "italic", marginLeft: 6 }}>
            {`- Size: ${variant}`}
          </Text>
        ) : null}
        {addonsOf(item).map((addon, i) => {
          const price = addonPrice(addon);
          return (
            <View key={i} style={{ flexDirection: "row" }}>
              <Text
                style={{ width: cols.item, fontSize: o - 2, fontStyle: "italic", paddingLeft: 6 }}
              >
                {`+ ${selectionName(addon)}`}
              </Text>
              <Text style={{ width: cols.qty, textAlign: cols.qtyAlign, fontSize: o - 2 }}>
                {String(quantity ?? "")}
              </Text>
              {!noPrices && (
                <>
                  <Text style={{ width: "20%", textAlign: "right", fontSize: o - 2 }}>
                    {figure(price)}
                  </Text>
                  <Text style={{ width: "25%", textAlign: "right", fontSize: o - 2 }}>
                    {figure(price * toNumber(quantity))}
                  </Text>
                </>
              )}
            </View>
          );
        })}
        {item.note ? (
          <Text style={{ fontSize: o - 1, fontWeight: 700, fontStyle: "italic" }}>
            {`Note: ${item.note}`}
          </Text>
        ) : null}
      </View>
    );
  };

  return (
    <Document>
      <Page
        size={pageSize}
        style={{
          paddingTop: margins.top,
          paddingRight: margins.right,
          paddingBottom: margins.bottom,
          paddingLeft: margins.left,
          fontFamily: pdfFontFamily(pageFontOf(config)),
          fontSize: o,
          backgroundColor: "#fff",
        }}
      >
        {data.duplicateLabel ? (
          <View style={{ backgroundColor: BLACK, paddingVertical: 8, paddingHorizontal: 4 }}>
            <Text style={{ color: "#fff", fontWeight: 700, textAlign: "center", fontSize: o + 10 }}>
              {data.duplicateLabel}
            </Text>
          </View>
        ) : null}

        {!config.hideHeader && (
          <View style={{ alignItems: align, marginVertical: 4 }}>
            {logo ? (
              <Image src={logo} style={{ width: 120, height: 120, objectFit: "contain" }} />
            ) : null}
            {name ? (
              <Text style={{ fontWeight: 700, fontSize: o + 4, textAlign }}>{name}</Text>
            ) : null}
            {address ? (
              <Text style={{ fontWeight: 700, fontSize: o - 2, textAlign }}>{address}</Text>
            ) : null}
            {phone ? (
              <Text style={{ fontWeight: 700, fontSize: o - 2, textAlign }}>{phone}</Text>
            ) : null}
          </View>
        )}
        {kitchen && stationHeader && stationHeader !== name ? (
          <Text style={{ fontWeight: 700, textAlign: "center", fontSize: o + 2, marginBottom: 2 }}>
            {stationHeader}
          </Text>
        ) : null}

        <View
          style={{
            borderTopWidth: 1,
            borderBottomWidth: 1,
            borderColor: BLACK,
            paddingVertical: 4,
            marginVertical: 4,
          }}
        >
          <Text style={{ fontWeight: 700, textAlign: "center", fontSize: o + 4 }}>{title}</Text>
          {kiosk ? (
            <Text style={{ textAlign: "center", fontSize: o }}>{`KO: ${kiosk}`}</Text>
          ) : null}
        </View>

        {data.isDeletion ? (
          <View style={{ backgroundColor: BLACK, padding: 6, marginVertical: 4 }}>
            <Text style={{ color: "#fff", textAlign: "center", fontWeight: 700, fontSize: o + 10 }}>
              DELETION NOTICE
            </Text>
            <Text style={{ color: "#fff", textAlign: "center", fontSize: o }}>
              {`Order #: ${data.orderNumber ?? ""}`}
            </Text>
            {kiosk ? (
              <Text style={{ color: "#fff", textAlign: "center", fontSize: o - 2 }}>
                {`KO: ${kiosk}`}
              </Text>
            ) : null}
          </View>
        ) : typeKey === "delivery" || typeKey === "takeaway" ? (
          <View style={{ backgroundColor: BLACK, paddingVertical: 16, marginVertical: 10 }}>
            <Text
              style={{
                color: "#fff",
                textAlign: "center",
                fontWeight: 700,
                fontSize: o + 16,
                letterSpacing: 1,
              }}
            >
              {orderType.toUpperCase()}
            </Text>
            {typeKey === "delivery" && data.livreurName ? (
              <>
                <Text style={{ color: "#fff", textAlign: "center", fontSize: o + 2 }}>
                  {`Driver: ${data.livreurName}`}
                </Text>
                {data.livreurPhone ? (
                  <Text
                    style={{ color: "#fff", textAlign: "center", fontSize: o - 1, fontWeight: 400 }}
                  >
                    {data.livreurPhone}
                  </Text>
                ) : null}
              </>
            ) : null}
          </View>
        ) : (
          <View
            style={{ borderBottomWidth: 1, borderColor: BLACK, paddingBottom: 2, marginBottom: 4 }}
          >
            <Text style={{ textAlign: "center", fontWeight: 700 }}>
              {latinOrderType(orderType)}
            </Text>
          </View>
        )}

        {pager ? (
          <View
            style={{
              borderWidth: 1.5,
              borderColor: BLACK,
              padding: 4,
              marginVertical: 4,
              alignItems: "center",
            }}
          >
            <Text style={{ fontWeight: 700, fontSize: Math.max(6, o - 1), letterSpacing: 1 }}>
              GUEST PAGER
            </Text>
            <Text style={{ fontWeight: 700, fontSize: o + 8 }}>{`#${pager}`}</Text>
          </View>
        ) : null}

        <Text style={{ fontWeight: 700, textAlign: "center", fontSize: o + 4, marginVertical: 2 }}>
          {localDateTime(data.timestamp)}
        </Text>
        <View
          style={{
            flexDirection: "row",
            flexWrap: "wrap",
            justifyContent: "space-between",
            fontWeight: 700,
          }}
        >
          <Text>{`User: ${data.cashierName || data.waiterName || "Unknown"}`}</Text>
          {table ? <Text>{`Table: ${table}`}</Text> : null}
          {data.guests ? <Text>{`Guests: ${data.guests}`}</Text> : null}
        </View>

        {printsCustomerBlock(config, data) ? (
          <View style={{ marginTop: 4 }}>
            {customerNameOf(data) ? (
              <Text style={{ fontWeight: 700 }}>{`Customer: ${customerNameOf(data)}`}</Text>
            ) : null}
            {customer?.phone || data.customerPhone ? (
              <Text style={{ fontWeight: 700, fontSize: o - 1 }}>
                {`Tel: ${customer?.phone || data.customerPhone}`}
              </Text>
            ) : null}
            {customer?.companyName || customer?.taxNumber ? (
              <View style={{ flexDirection: "row", justifyContent: "space-between" }}>
                <Text>{`Company: ${customer.companyName ?? ""}`}</Text>
                <Text>{`Tax ID: ${customer.taxNumber ?? ""}`}</Text>
              </View>
            ) : null}
            {customerAddressOf(customer) ? <Text>{customerAddressOf(customer)}</Text> : null}
          </View>
        ) : null}

        <Rule />
        <View
          style={{
            flexDirection: "row",
            fontWeight: 700,
            fontSize: o - 1,
            borderBottomWidth: 1,
            borderColor: BLACK,
            paddingBottom: 2,
            marginBottom: 2,
          }}
        >
          <Text style={{ width: cols.item }}>ITEM</Text>
          <Text style={{ width: cols.qty, textAlign: cols.qtyAlign }}>QTY</Text>
          {!noPrices && (
            <>
              <Text style={{ width: "20%", textAlign: "right" }}>PU</Text>
              <Text style={{ width: "25%", textAlign: "right" }}>PRICE</Text>
            </>
          )}
        </View>
        {groups.map((group, g) => (
          <View key={group.key}>
            {g > 0 ? <Rule dashed /> : null}
            {config.showCategoryTitle && group.title ? (
              <Text style={{ fontWeight: 700, fontSize: o }}>{group.title.toUpperCase()}</Text>
            ) : null}
            {group.items.map((item, i) => itemBlock(item, `${g}-${i}`))}
          </View>
        ))}
        <Rule color={LIGHT} />

        {printsTotals(type, data, settings) ? (
          <View>
            {!financials ? (
              <Line label="Subtotal" value={money(data.subtotal ?? data.total)} />
            ) : null}
            {config.showTaxSplit && settings.invoiceSettings?.showTax !== false ? (
              <Line
                label={`${settings.invoiceSettings?.taxName || "Tax"} ${Number(settings.invoiceSettings?.taxRate) || 0}%`}
                value={money(data.tax ?? 0)}
              />
            ) : null}
            {toNumber(data.tip) > 0 ? <Line label="Tip" value={money(data.tip)} /> : null}
            {financials ? <Line label="Total" value={money(data.subtotal ?? data.total)} /> : null}
            {toNumber(data.discount) > 0 ? (
              financials ? (
                <Line label="PAID" value={money(data.discount)} />
              ) : (
                <Line label="Discount" value={`-${money(data.discount)}`} />
              )
            ) : null}
            <Rule dashed />
            <Line
              label={financials ? "BALANCE" : "TOTAL"}
              value={money(financials ? data.total : totals.total)}
              size={o + 2}
            />
            {financials && data.paymentMethod ? (
              <Line
                label={`Payment (${data.paymentMethod})`}
                value={money(data.amountPaid ?? data.total)}
              />
            ) : null}
            {!financials
              ? totals.payments.map((p, i) => (
                  <Line
                    key={`${p.method}-${i}`}
                    label={`Payment (${p.method})`}
                    value={money(p.amount)}
                  />
                ))
              : null}
            {totals.cashTendered > 0 ? (
              <Line label="Cash Tendered" value={money(totals.cashTendered)} />
            ) : null}
            {totals.change > 0 ? (
              <Line label="Change Due" value={money(totals.change)} size={o - 1} />
            ) : null}
            {customer?.currentBalance != null && toNumber(customer.currentBalance) > 0 ? (
              <>
                <Rule color={LIGHT} />
                <Line label="Customer Balance" value={money(customer.currentBalance)} />
              </>
            ) : null}
            {loyalty.length > 0 ? (
              <>
                <Rule dashed />
                {loyalty.map((line) => (
                  <Line
                    key={line.key}
                    label={LOYALTY_LABELS[line.key]}
                    value={line.value}
                    size={line.key === "previous" || line.key === "available" ? o - 1 : undefined}
                  />
                ))}
              </>
            ) : null}
            {data.note ? (
              <View
                style={{
                  backgroundColor: "#eee",
                  borderLeftWidth: 2,
                  borderLeftColor: BLACK,
                  padding: 4,
                  marginTop: 6,
                }}
              >
                <Text style={{ fontWeight: 700, fontSize: o - 1 }}>ORDER MESSAGE:</Text>
                <Text style={{ fontStyle: "italic", fontSize: o - 1 }}>{data.note}</Text>
              </View>
            ) : null}
          </View>
        ) : null}

        {data.qrCodeDataUrl ? (
          <View style={{ alignItems: "center", marginTop: 8 }}>
            <Image src={data.qrCodeDataUrl} style={{ width: 96, height: 96 }} />
            {data.qrCaption ? (
              <Text style={{ fontWeight: 700, fontSize: o }}>{data.qrCaption}</Text>
            ) : null}
            <Text style={{ fontSize: o - 2 }}>Scan to approve</Text>
          </View>
        ) : null}

        {!kitchen ? (
          <View style={{ marginTop: 15, alignItems: "center" }}>
            {config.watermark ? (
              <Text style={{ fontSize: 24, marginVertical: 10 }}>{String(config.watermark)}</Text>
            ) : null}
            {footer ? (
              <Text style={{ fontWeight: 700, fontSize: o, textAlign: "center" }}>{footer}</Text>
            ) : null}
          </View>
        ) : null}
      </Page>
    </Document>
  );
}
