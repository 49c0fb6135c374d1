// The captured Arabic receipt: always right to left, in fixed sizes larger than the Latin
// ticket's, which no font scale changes.
import type { ReactNode } from "react";
import { getDisplayOrderNumber } from "../pos/orders/orderNumbers";
import type { PrintedOrder, PrintItem } from "./printedOrder";
import {
  Band,
  DashedRule,
  Logo,
  Ltr,
  P,
  PagerBox,
  QrImage,
  Span,
  TailSpace,
  Td,
  Th,
  TicketRoot,
  ItemTable,
} from "./ticketParts";
import type { TicketSettings } from "./ticketSettings";
import {
  addonPrice,
  addonsOf,
  arabicOrderType,
  arabicPaymentMethod,
  customerAddress,
  fixedDateTime,
  quantityText,
  selectionName,
} from "./ticketText";
import {
  AR_LOYALTY_LABELS,
  loyaltyLines,
  moneyText,
  receiptTotals,
  toNumber,
} from "./ticketFigures";

export interface ArabicReceiptTicketProps {
  order: PrintedOrder;
  settings: TicketSettings;
  cashierName?: string;
  duplicateLabel?: string;
  width?: number;
  hideHeader?: boolean;
  sortItemsByCategory?: boolean;
  showCategoryTitle?: boolean;
}

const WALK_IN = /walk|عابر|بدون/i;
const WALK_IN_PHRASE = "زبون بدون طلب مسبق";

/** The name on the Arabic receipt: an anonymous guest without a record reads as a walk-in. */
export function arabicReceiptCustomerName(order: PrintedOrder): string {
  const name = order.customerName || order.customer?.name || "";
  if (!order.customer && (!name || WALK_IN.test(name))) return WALK_IN_PHRASE;
  return name;
}

function Total({
  label,
  value,
  size = 24,
  bold = true,
}: {
  label: string;
  value: ReactNode;
  size?: number;
  bold?: boolean;
}) {
  return (
    <div
      style={{
        display: "flex",
        justifyContent: "space-between",
        fontSize: size,
        fontWeight: bold ? 700 : 400,
      }}
    >
      <Span>{label}</Span>
      <Ltr>{value}</Ltr>
    </div>
  );
}

export function ArabicReceiptTicket({
  order,
  settings,
  cashierName = "System",
  duplicateLabel,
  width = 470,
  hideHeader = false,
  sortItemsByCategory = false,
  showCategoryTitle = false,
}: ArabicReceiptTicketProps) {
  const money = (value: unknown) => moneyText(value, settings);
  const totals = receiptTotals(order);
  const invoice = settings.invoiceSettings;
  const orderType = order.orderType ?? "";
  const customer = order.customer;
  const customerName = arabicReceiptCustomerName(order);
  const phone = customer?.phone || order.customerPhone || "";
  const address = customerAddress(customer?.address, true);
  const balance = customer?.currentBalance;
  const loyalty = loyaltyLines(order);

  const itemRows = (item: PrintItem, key: string) => {
    const quantity = quantityText(item);
    const addonQuantity = toNumber(item.quantity) || 1;
    const variant = selectionName(item.selectedVariant);
    return [
      <tr key={key}>
        <Td style={{ fontSize: 24, fontWeight: 700, textAlign: "right" }}>{item.name}</Td>
        <Td style={{ textAlign: "center" }}>
          <Ltr>{quantity}</Ltr>
        </Td>
        <Td style={{ textAlign: "center" }}>
          <Ltr>{toNumber(item.basePrice).toFixed(2)}</Ltr>
        </Td>
        <Td style={{ textAlign: "left", fontWeight: 700 }}>
          <Ltr>{toNumber(item.totalPrice).toFixed(2)}</Ltr>
        </Td>
      </tr>,
      variant && (
        <tr key={`${key}-v`}>
          <Td colSpan={4} style={{ textAlign: "right" }}>{`- ${variant}`}</Td>
        </tr>
      ),
      item.note && (
        <tr key={`${key}-n`}>
          <Td colSpan={4} style={{ textAlign: "right" }}>{`* ${item.note}`}</Td>
        </tr>
      ),
      ...addonsOf(item).map((addon, i) => {
        const price = addonPrice(addon);
        return (
          <tr key={`${key}-a${i}`}>
            <Td style={{ textAlign: "right" }}>{`+ ${selectionName(addon)}`}</Td>
            <Td style={{ textAlign: "center" }}>
              <Ltr>{addonQuantity}</Ltr>
            </Td>
            <Td style={{ textAlign: "center" }}>
              <Ltr>{price.toFixed(2)}</Ltr>
            </Td>
            <Td style={{ textAlign: "left" }}>
              <Ltr>{(price * addonQuantity).toFixed(2)}</Ltr>
            </Td>
          </tr>
        );
      }),
    ];
  };

  return (
    <TicketRoot rtl width={width}>
      {duplicateLabel && <Band style={{ fontSize: 31 }}>{duplicateLabel}</Band>}

      {!hideHeader && (
        <div style={{ textAlign: "center" }}>
          {invoice?.showLogo !== false && settings.logoUrl && (
            <Logo url={settings.logoUrl} width={width} />
          )}
          <P style={{ fontSize: 37, fontWeight: 700 }}>{settings.name}</P>
          {settings.address && <P style={{ fontSize: 24, fontWeight: 700 }}>{settings.address}</P>}
          {settings.phone && (
            <P style={{ fontSize: 24, fontWeight: 700 }}>
              <Ltr>{settings.phone}</Ltr>
            </P>
          )}
          <DashedRule />
        </div>
      )}

      <P style={{ fontSize: 31, fontWeight: 700, textAlign: "center" }}>
        <Ltr>{getDisplayOrderNumber(order)}</Ltr>
      </P>
      <DashedRule />

      {orderType === "takeaway" || orderType === "delivery" ? (
        <Band style={{ fontSize: 37, padding: "14px 4px" }}>{arabicOrderType(orderType)}</Band>
      ) : (
        <P style={{ fontSize: 27, fontWeight: 700, textAlign: "center" }}>
          {arabicOrderType(orderType)}
        </P>
      )}
      {orderType === "delivery" && order.livreurName && (
        <div style={{ textAlign: "center" }}>
          <P style={{ fontSize: 24, fontWeight: 700 }}>{`السائق: ${order.livreurName}`}</P>
          {order.livreurPhone && (
            <P style={{ fontSize: 22 }}>
              <Ltr>{order.livreurPhone}</Ltr>
            </P>
          )}
        </div>
      )}

      <PagerBox pager={order.pagerNumber} withHash={false} />

      <div style={{ textAlign: "center", fontSize: 24, fontWeight: 700 }}>
        <P>
          <Ltr>{fixedDateTime(order.timestamp, "dd/MM/yyyy, HH:mm:ss")}</Ltr>
        </P>
        <P>{`المستخدم: ${cashierName || "غير معروف"}`}</P>
        {customerName && <P>{`الزبون: ${customerName}`}</P>}
        {phone && (
          <P>
            {"الهاتف: "}
            <Ltr>{phone}</Ltr>
          </P>
        )}
        {address && <P style={{ fontSize: 22 }}>{`العنوان: ${address}`}</P>}
        {typeof balance === "number" && balance > 0 && (
          <P>
            {"رصيد الزبون: "}
            <Ltr>{money(balance)}</Ltr>
          </P>
        )}
      </div>

      <DashedRule />
      <ItemTable
        style={{ width: "100%", borderCollapse: "collapse", tableLayout: "fixed", fontSize: 22 }}
        columns={["40%", "12%", "24%", "24%"]}
        items={order.items}
        grouped={sortItemsByCategory}
        showTitles={showCategoryTitle}
        titleStyle={{ fontSize: 24, fontWeight: 700, textAlign: "right" }}
        renderItem={itemRows}
      >
        <Th style={{ textAlign: "right" }}>الصنف</Th>
        <Th style={{ textAlign: "center" }}>الكمية</Th>
        <Th style={{ textAlign: "center" }}>سعر الوحدة</Th>
        <Th style={{ textAlign: "left" }}>المجموع</Th>
      </ItemTable>

      <DashedRule />
      <Total label="المجموع الفرعي" value={money(order.subtotal)} />
      {toNumber(order.discount) > 0 && <Total label="الخصم" value={`-${money(order.discount)}`} />}
      {invoice?.showTax !== false && (
        <Total
          label={`${invoice?.taxName || "TVA"} ${invoice?.taxRate || 0}%`}
          value={money(order.tax ?? 0)}
        />
      )}
      {totals.tip > 0 && <Total label="البقشيش" value={money(totals.tip)} />}
      <DashedRule />
      <Total label="المجموع الكلي" value={money(totals.total)} size={31} />
      {(totals.payments.length > 0
        ? totals.payments
        : [{ method: order.paymentMethod ?? "", amount: toNumber(order.amountPaid ?? order.total) }]
      ).map((p, i) => (
        <Total
          key={`${p.method}-${i}`}
          label={`الدفع (${arabicPaymentMethod(p.method)})`}
          value={money(p.amount)}
        />
      ))}
      {totals.cashTendered > 0 && (
        <Total label="المبلغ المسلم نقدًا" value={money(totals.cashTendered)} />
      )}
      {totals.change > 0 && <Total label="الباقي" value={money(totals.change)} />}
      {loyalty.length > 0 && (
        <>
          <DashedRule />
          {loyalty.map((line) => (
            <Total
              key={line.key}
              label={AR_LOYALTY_LABELS[line.key]}
              value={line.value}
              bold={line.key === "balance"}
            />
          ))}
        </>
      )}

      {order.qrCodeDataUrl && (
        <div style={{ textAlign: "center" }}>
          <DashedRule />
          <QrImage src={order.qrCodeDataUrl} />
          {order.qrCaption && <P style={{ fontSize: 27, fontWeight: 700 }}>{order.qrCaption}</P>}
          <P>امسح للموافقة</P>
        </div>
      )}

      <P style={{ textAlign: "center", fontSize: 24, fontWeight: 700, marginTop: 10 }}>
        {String(invoice?.footerMessage || "") || "شكراً لزيارتكم"}
      </P>
      <TailSpace />
    </TicketRoot>
  );
}
