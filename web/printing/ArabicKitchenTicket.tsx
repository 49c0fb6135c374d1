// The captured Arabic kitchen ticket: right to left in fixed extra-large sizes that no font
// scale changes, because the kitchen reads it from a distance. No totals, footer or QR code.
import { getDisplayOrderNumber } from "../pos/orders/orderNumbers";
import type { PrintedOrder, PrintItem } from "./printedOrder";
import {
  Band,
  DashedRule,
  Ltr,
  P,
  PagerBox,
  TailSpace,
  Td,
  Th,
  TicketRoot,
  ItemTable,
} from "./ticketParts";
import { moneyText } from "./ticketFigures";
import type { TicketSettings } from "./ticketSettings";
import {
  addonsOf,
  arabicOrderType,
  fixedDateTime,
  quantityText,
  selectionName,
} from "./ticketText";

export interface ArabicKitchenTicketProps {
  order: PrintedOrder;
  settings: TicketSettings;
  cashierName?: string;
  isDeletion?: boolean;
  width?: number;
  hideHeader?: boolean;
  sortItemsByCategory?: boolean;
  showCategoryTitle?: boolean;
  /** The routing's "Station: …" line, printed under the header. */
  stationHeader?: string;
}

export function ArabicKitchenTicket({
  order,
  settings,
  cashierName = "System",
  isDeletion = false,
  width = 470,
  hideHeader = false,
  sortItemsByCategory = false,
  showCategoryTitle = false,
  stationHeader,
}: ArabicKitchenTicketProps) {
  const prices = settings.printKitchenTicketWithPrices === true;
  const money = (value: unknown) => moneyText(value, settings);
  const orderType = order.orderType ?? "";
  const table = order.tableName || order.table?.name || "";
  const customerName = order.customerName || order.customer?.name || "";
  const columns = prices ? ["45%", "22%", "16%", "17%"] : ["78%", "22%"];
  const span = columns.length;

  const itemRows = (item: PrintItem, key: string) => {
    const quantity = quantityText(item);
    const extras = [
      selectionName(item.selectedVariant) && `- ${selectionName(item.selectedVariant)}`,
      ...addonsOf(item).map((addon) => `+ ${selectionName(addon)}`),
      item.note && `* ${item.note}`,
    ].filter((line): line is string => typeof line === "string" && line !== "");
    return [
      <tr key={key} style={{ fontSize: 38, fontWeight: 700 }}>
        <Td style={{ textAlign: "right" }}>{item.name}</Td>
        <Td style={{ textAlign: "center" }}>
          <Ltr>{quantity}</Ltr>
        </Td>
        {prices && (
          <>
            <Td style={{ textAlign: "center", fontSize: 28, fontWeight: 400 }}>
              <Ltr>{money(item.basePrice ?? 0)}</Ltr>
            </Td>
            <Td style={{ textAlign: "left", fontSize: 28 }}>
              <Ltr>{money(item.totalPrice ?? 0)}</Ltr>
            </Td>
          </>
        )}
      </tr>,
      ...extras.map((line, i) => (
        <tr key={`${key}-x${i}`}>
          <Td colSpan={span} style={{ fontSize: 32, fontWeight: 700, textAlign: "right" }}>
            {line}
          </Td>
        </tr>
      )),
    ];
  };

  return (
    <TicketRoot rtl width={width} lineHeight={1.5}>
      {isDeletion && <Band style={{ fontSize: 32 }}>إلغاء صنف</Band>}

      {!hideHeader && (
        <>
          <P style={{ fontSize: 32, fontWeight: 700, textAlign: "center" }}>{settings.name}</P>
          <DashedRule />
        </>
      )}
      {stationHeader && (
        <P style={{ fontSize: 28, fontWeight: 700, textAlign: "center" }}>{stationHeader}</P>
      )}

      <P style={{ fontSize: 46, fontWeight: 700, textAlign: "center", lineHeight: 1.4 }}>
        <Ltr>{getDisplayOrderNumber(order)}</Ltr>
      </P>
      <DashedRule />

      {orderType === "takeaway" || orderType === "delivery" ? (
        <Band style={{ fontSize: 38 }}>{arabicOrderType(orderType)}</Band>
      ) : (
        <P style={{ fontSize: 38, fontWeight: 700, textAlign: "center" }}>
          {arabicOrderType(orderType)}
        </P>
      )}

      <PagerBox pager={order.pagerNumber} withHash={false} />
      <div style={{ fontSize: 28, fontWeight: 700, textAlign: "center", lineHeight: 1.4 }}>
        <P>
          <Ltr>{fixedDateTime(order.timestamp, "dd/MM/yyyy, HH:mm")}</Ltr>
        </P>
        <P>{`المستخدم: ${cashierName || "غير معروف"}`}</P>
        {table && <P>{`الطاولة: ${table}`}</P>}
        {customerName && <P>{`الزبون: ${customerName}`}</P>}
      </div>

      <DashedRule />
      <ItemTable
        style={{
          width: "100%",
          borderCollapse: "collapse",
          tableLayout: "fixed",
          fontSize: 28,
          lineHeight: 1.4,
        }}
        columns={columns}
        items={order.items}
        grouped={sortItemsByCategory}
        showTitles={showCategoryTitle}
        ruleWeight={2}
        titleStyle={{ fontSize: 38, fontWeight: 700, textAlign: "right" }}
        renderItem={itemRows}
      >
        <Th style={{ textAlign: "right" }}>الصنف</Th>
        <Th style={{ textAlign: "center" }}>الكمية</Th>
        {prices && (
          <>
            <Th style={{ textAlign: "center" }}>السعر</Th>
            <Th style={{ textAlign: "left" }}>المجموع</Th>
          </>
        )}
      </ItemTable>

      {order.note && (
        <>
          <DashedRule />
          <P style={{ fontSize: 32, fontWeight: 700 }}>{`ملاحظة: ${order.note}`}</P>
        </>
      )}
      <TailSpace />
    </TicketRoot>
  );
}
