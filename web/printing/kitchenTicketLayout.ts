// The kitchen ticket as ESC/POS bytes, Latin or Arabic, with or without prices; a deletion
// notice tells the kitchen which lines were taken off an order.
import { getDisplayOrderNumber } from "../pos/orders/orderNumbers";
import { walkItems } from "./categoryGroups";
import { Doc } from "./escposDoc";
import type { PrintedOrder, PrintItem } from "./printedOrder";
import { moneyText } from "./ticketFigures";
import { hasArabic, rasterCells, rasterTwoCol, type RasterCell } from "./raster";
import {
  boldLine,
  boldNameLine,
  latinGroupTitle,
  latinPagerAndTime,
  latinTotalRows,
  orderMessage,
  rasterText,
} from "./receiptLayout";
import {
  bar,
  centered,
  dashedSep,
  finish,
  fourCol,
  headerBlock,
  kv,
  num,
  pagerBlock,
  qrBlock,
  solidSep,
  typeBanner,
  wrapText,
  type TicketContext,
} from "./ticketHelpers";
import {
  asText,
  addonLineTotal,
  addonPrice,
  addonsOf,
  arabicOrderType,
  fixedDateTime,
  itemLabel,
  kitchenDeliveryAddress,
  latinOrderType,
  ownLineTotal,
  quantityText,
  selectionName,
  tableNameOf,
  userTexts,
  variantName,
} from "./ticketText";

export interface KitchenTicketOptions {
  isDeletion?: boolean;
  /** The routing's station header ("Station: " and the printer's name). */
  businessName?: string;
}

/** Double-size lines from this kitchen font scale on. */
export const BIG_KITCHEN_SCALE = 1.5;

interface Layout {
  prices: boolean;
  big: boolean;
}

async function stationLine(doc: Doc, ctx: TicketContext, options: KitchenTicketOptions) {
  const station = asText(options.businessName).trim();
  // Without a restaurant name the header already printed the configuration's business name.
  const header = ctx.config.hideHeader === true ? "" : ctx.name || ctx.config.businessName;
  if (station && station !== header) await centered(doc, ctx, station, { bold: true });
}

async function latinKitchenItem(doc: Doc, ctx: TicketContext, item: PrintItem, layout: Layout) {
  const { prices, big } = layout;
  const label = itemLabel(item);
  const quantity = quantityText(item);
  if (hasArabic(label)) {
    const figures = prices
      ? `${quantity}  ${num(item.basePrice)}  ${num(ownLineTotal(item))}`
      : quantity;
    await doc.drawn(
      rasterTwoCol(figures, label, ctx.widthPx, { bold: true, fontPx: big ? 32 : 26 }),
    );
  } else {
    fourCol(
      doc,
      ctx,
      label,
      quantity,
      prices ? num(item.basePrice) : "",
      prices ? num(ownLineTotal(item)) : "",
      { prices, bold: item.isSpecial === true, big },
    );
  }

  const variant = variantName(item);
  if (variant) {
    const line = `- Size: ${variant}`;
    if (hasArabic(line))
      await rasterText(doc, ctx, line, { align: "left", bold: true, fontPx: 24 });
    else fourCol(doc, ctx, line, "", "", "", { prices, indent: 1, big });
  }

  for (const addon of addonsOf(item)) {
    const line = `+ ${selectionName(addon)}`;
    if (hasArabic(line)) {
      await rasterText(doc, ctx, line, { align: "left", bold: true, fontPx: 24 });
      continue;
    }
    const price = addonPrice(addon);
    const total = addonLineTotal(item, addon);
    fourCol(
      doc,
      ctx,
      line,
      asText(item.quantity),
      prices ? num(price) : "",
      prices ? num(total) : "",
      {
        prices,
        indent: 1,
        big,
      },
    );
  }

  if (item.note) {
    const line = `Note: ${item.note}`;
    if (hasArabic(line)) {
      await rasterText(doc, ctx, line, { align: "left", bold: true, fontPx: 24 });
    } else {
      const width = big ? Math.floor(ctx.lineChars / 2) : ctx.lineChars;
      if (big) doc.size(true);
      for (const piece of wrapText(line, width)) boldLine(doc, piece);
      if (big) doc.size(false);
    }
  }
}

async function latinKitchen(
  doc: Doc,
  order: PrintedOrder,
  ctx: TicketContext,
  options: KitchenTicketOptions,
): Promise<void> {
  const layout: Layout = {
    prices: ctx.printKitchenTicketWithPrices === true,
    big: Number(ctx.kitchenFontScale) >= BIG_KITCHEN_SCALE,
  };
  const kiosk = order.sourceType === "KIOSK" && order.kioskOrderNumber;

  await headerBlock(doc, ctx);
  await stationLine(doc, ctx, options);
  solidSep(doc, ctx);
  await centered(doc, ctx, order.orderNumber ?? "", { bold: true, big: true });
  if (kiosk) await centered(doc, ctx, `KO: ${order.kioskOrderNumber}`, { bold: true });
  solidSep(doc, ctx);

  const type = asText(order.orderType).toLowerCase();
  if (options.isDeletion) {
    await typeBanner(doc, ctx, "DELETION NOTICE");
    await bar(doc, ctx, `Order #: ${order.orderNumber ?? ""}`);
    if (kiosk) await bar(doc, ctx, `KO: ${order.kioskOrderNumber}`);
  } else if (type === "delivery" || type === "takeaway") {
    await typeBanner(doc, ctx, latinOrderType(type));
    if (type === "delivery" && order.livreurName) {
      await bar(doc, ctx, `Driver: ${order.livreurName}`);
    }
  } else {
    await centered(doc, ctx, latinOrderType(order.orderType), { bold: true });
    solidSep(doc, ctx);
  }

  await latinPagerAndTime(doc, ctx, order);
  const texts = userTexts(order);
  if (texts.length === 1) await boldNameLine(doc, ctx, texts[0]);
  else await kv(doc, ctx, texts[0], texts.slice(1).join("  "), { bold: true });

  if (ctx.config.showCustomerInfo === true) {
    const name = asText(order.customerName) || asText(order.customer?.name);
    if (name) {
      const line = `Customer: ${name}`;
      if (hasArabic(line)) {
        await rasterText(doc, ctx, line, { align: "left", bold: true, fontPx: 24 });
      } else boldLine(doc, line);
    }
    if (type === "delivery") {
      const phone = asText(order.customer?.phone) || asText(order.customerPhone);
      if (phone) boldLine(doc, `Tel: ${phone}`);
      const address = kitchenDeliveryAddress(order);
      if (hasArabic(address)) await rasterText(doc, ctx, address, { align: "left", fontPx: 22 });
      else if (address) doc.ln(address);
    }
  }

  solidSep(doc, ctx);
  fourCol(doc, ctx, "ITEM", "QTY", layout.prices ? "PU" : "", layout.prices ? "PRICE" : "", {
    prices: layout.prices,
    bold: true,
  });
  solidSep(doc, ctx);
  await walkItems(order.items, ctx.config, {
    separator: () => dashedSep(doc, ctx),
    title: (title) => latinGroupTitle(doc, ctx, title, 26),
    item: (item) => latinKitchenItem(doc, ctx, item, layout),
  });
  solidSep(doc, ctx);

  if (layout.prices && order.hideTotals !== true) {
    await latinTotalRows(doc, ctx, order, false);
    await orderMessage(doc, ctx, order.note);
  }
  await qrBlock(doc, ctx, order, false);
}

type Column = Omit<RasterCell, "text" | "bold"> & { header: string };

// x and widths are fractions of the paper; without prices the name takes the room.
const AR_KITCHEN_COLUMNS: Record<"prices" | "plain", Column[]> = {
  prices: [
    { header: "الصنف", x: 0.99, align: "right", maxW: 0.43 },
    { header: "الكمية", x: 0.44, align: "center", maxW: 0.2 },
    { header: "السعر", x: 0.26, align: "center", maxW: 0.16 },
    { header: "المجموع", x: 0.01, align: "left", maxW: 0.17 },
  ],
  plain: [
    { header: "الصنف", x: 0.99, align: "right", maxW: 0.75 },
    { header: "الكمية", x: 0.11, align: "center", maxW: 0.2 },
  ],
};

const ITEM_CELL_BOLD = [true, true, false, true];

async function arabicKitchen(
  doc: Doc,
  order: PrintedOrder,
  ctx: TicketContext,
  options: KitchenTicketOptions,
): Promise<void> {
  const prices = ctx.printKitchenTicketWithPrices === true;
  const columns = AR_KITCHEN_COLUMNS[prices ? "prices" : "plain"];
  const right = (value: string, fontPx: number) =>
    rasterText(doc, ctx, value, { align: "right", bold: true, fontPx });
  const centre = (value: string, fontPx: number, bold = true) =>
    rasterText(doc, ctx, value, { align: "center", bold, fontPx });

  if (options.isDeletion) await bar(doc, ctx, "إلغاء صنف", { fontPx: 32 });
  if (ctx.config.hideHeader !== true) {
    await headerBlock(doc, ctx, { nameOnly: true });
    await stationLine(doc, ctx, options);
    solidSep(doc, ctx);
  } else {
    await stationLine(doc, ctx, options);
  }
  await centered(doc, ctx, getDisplayOrderNumber(order), { bold: true, big: true });
  solidSep(doc, ctx);

  const type = asText(order.orderType);
  if (type === "takeaway" || type === "delivery") {
    await bar(doc, ctx, arabicOrderType(type), { fontPx: 36 });
  } else {
    await centered(doc, ctx, arabicOrderType(type), { bold: true, fontPx: 38 });
  }
  await pagerBlock(doc, ctx, order.pagerNumber, true);
  await centered(doc, ctx, fixedDateTime(order.timestamp, "dd/MM/yyyy, HH:mm"), {
    bold: true,
    fontPx: 28,
  });

  await centre(
    `المستخدم: ${asText(order.cashierName) || asText(order.waiterName) || "غير معروف"}`,
    28,
  );
  const table = tableNameOf(order);
  if (table) await centre(`الطاولة: ${table}`, 28);
  const name = asText(order.customerName) || asText(order.customer?.name);
  if (name) await centre(`الزبون: ${name}`, 28);
  if (type === "delivery") {
    const phone = asText(order.customer?.phone) || asText(order.customerPhone);
    if (phone) await centre(`الهاتف: ${phone}`, 26);
    const address = kitchenDeliveryAddress(order, "، ");
    if (address) await centre(`العنوان: ${address}`, 24, false);
  }

  solidSep(doc, ctx);
  const header = columns.map(({ header: text, ...cell }) => ({ ...cell, text, bold: true }));
  await doc.drawn(rasterCells(header, ctx.widthPx, { fontPx: 26 }));
  solidSep(doc, ctx);

  await walkItems(order.items, ctx.config, {
    separator: () => dashedSep(doc, ctx),
    title: (title) => right(title, 34),
    item: async (item) => {
      const texts = [
        asText(item.name),
        quantityText(item),
        moneyText(item.basePrice ?? 0, ctx),
        moneyText(item.totalPrice ?? 0, ctx),
      ];
      const cells = columns.map(({ header: _header, ...cell }, i) => ({
        ...cell,
        text: texts[i],
        bold: ITEM_CELL_BOLD[i],
      }));
      await doc.drawn(rasterCells(cells, ctx.widthPx, { fontPx: 34 }));
      const variant = variantName(item);
      if (variant) await right(`- ${variant}`, 30);
      for (const addon of addonsOf(item)) await right(`+ ${selectionName(addon)}`, 30);
      if (item.note) await right(`* ${item.note}`, 30);
    },
  });

  if (order.note) {
    dashedSep(doc, ctx);
    await right(`ملاحظة: ${order.note}`, 30);
  }
}

export async function buildKitchenTicketEscPos(
  order: PrintedOrder,
  ctx: TicketContext,
  options: KitchenTicketOptions = {},
): Promise<Uint8Array> {
  // The ticket's lines are drawn together, on one canvas, once it is composed.
  const doc = new Doc({ codepage: ctx.profile.codepage, drawTogether: true });
  doc.init();
  if (ctx.layoutArabic === true) await arabicKitchen(doc, order, ctx, options);
  else await latinKitchen(doc, order, ctx, options);
  finish(doc, ctx);
  await doc.settled();
  return doc.build();
}
