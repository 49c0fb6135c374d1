// The statement as PDF: an A4 page flow and an 80 mm roll. Latin text is Helvetica; Arabic
// falls back to the bundled Arabic face, which Helvetica lacks. Printed without ESC/POS, an
// Arabic statement goes as a picture of the thermal ticket, where Arabic shapes correctly.
import { Document, Image, Page, Text, View } from "@react-pdf/renderer";
import { format } from "date-fns";
import { createElement, type ReactNode } from "react";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useUserStore } from "../../shell/access/userStore";
import { pdfFontFamily } from "../../printing/pdfFonts";
import { renderPdfBlob } from "../../printing/pdfDocuments";
import {
  captureTicketPng,
  measure,
  mountOffscreen,
  pictureToPdf,
  TICKET_SELECTOR,
} from "../../printing/imageTicket";
import { printBlob } from "../../printing/printBlob";
import type { PrintedOrder } from "../../printing/printedOrder";
import type { PrintResult } from "../../printing/printResult";
import { hasArabic } from "../../printing/raster";
import { inlineLogo, waitForTicketReady } from "../../printing/ticketPicture";
import { buildTicketSettings } from "../../printing/ticketSettings";
import type { LedgerTotals, StatementRow } from "./statementView";

export interface StatementCustomer {
  id: string;
  name: string;
  companyName?: string;
  phone?: string;
  email?: string;
}

export interface StatementRestaurant {
  name?: string;
  address?: string;
  phone?: string;
  email?: string;
  logoUrl?: string;
  currencySymbol?: string;
  invoiceSettings?: { showLogo?: boolean; footerMessage?: string } | null;
}

interface StatementProps {
  customer: StatementCustomer;
  rows: readonly StatementRow[];
  totals: LedgerTotals;
  restaurant: StatementRestaurant;
  userName: string;
}

const GREY = "#374151";
const LIGHT = "#9ca3af";
const RED = "#dc2626";
const statementRef = (id: string) => `ST-${id.slice(0, 6).toUpperCase()}`;
const amount = (value: number) => (Number.isFinite(value) ? value : 0).toFixed(2);

function Cell({
  width,
  align,
  bold,
  children,
  size,
}: {
  width: string;
  align?: "right" | "center";
  bold?: boolean;
  size?: number;
  children: ReactNode;
}) {
  return (
    <Text
      style={{
        width,
        textAlign: align ?? "left",
        fontWeight: bold ? 700 : 400,
        ...(size ? { fontSize: size } : {}),
      }}
    >
      {children}
    </Text>
  );
}

/** The A4 statement. */
export function InvoiceStatement({ customer, rows, totals, restaurant, userName }: StatementProps) {
  const money = (value: number) => `${restaurant.currencySymbol || "$"} ${amount(value)}`;
  return (
    <Document>
      <Page
        size="A4"
        style={{
          padding: 40,
          paddingBottom: 70,
          fontFamily: pdfFontFamily("Helvetica"),
          fontSize: 10,
          color: GREY,
        }}
      >
        <View style={{ flexDirection: "row", justifyContent: "space-between" }}>
          <View style={{ width: "50%" }}>
            <Text style={{ fontSize: 20, fontWeight: 700 }}>{restaurant.name ?? ""}</Text>
            {restaurant.address ? <Text>{restaurant.address}</Text> : null}
            {restaurant.phone ? <Text>Tel: {restaurant.phone}</Text> : null}
            {restaurant.email ? <Text>Email: {restaurant.email}</Text> : null}
          </View>
          <View style={{ width: "40%", alignItems: "flex-end" }}>
            <Text style={{ fontSize: 24, fontWeight: 700 }}>STATEMENT</Text>
            <Text>
              <Text style={{ fontWeight: 700 }}>Date: </Text>
              {format(new Date(), "MMM dd, yyyy")}
            </Text>
            <Text>
              <Text style={{ fontWeight: 700 }}>Statement #: </Text> {statementRef(customer.id)}
            </Text>
            <Text>
              <Text style={{ fontWeight: 700 }}>User: </Text>
              {userName || "Unknown"}
            </Text>
          </View>
        </View>
        <View style={{ borderBottomWidth: 2, borderBottomColor: "#000", marginVertical: 12 }} />
        <View style={{ flexDirection: "row", justifyContent: "space-between", marginBottom: 16 }}>
          <View style={{ width: "50%" }}>
            <Text style={{ fontWeight: 700, color: LIGHT }}>BILL TO</Text>
            <Text style={{ fontSize: 12, fontWeight: 700 }}>{customer.name}</Text>
            {customer.companyName ? <Text>{customer.companyName}</Text> : null}
            {customer.phone ? <Text>{customer.phone}</Text> : null}
            {customer.email ? <Text>{customer.email}</Text> : null}
          </View>
          <View style={{ width: "40%", backgroundColor: "#f3f4f6", padding: 8 }}>
            <Text style={{ fontWeight: 700, marginBottom: 4 }}>SUMMARY</Text>
            <View style={{ flexDirection: "row", justifyContent: "space-between" }}>
              <Text>Total Billed:</Text>
              <Text>{money(totals.totalOrders)}</Text>
            </View>
            <View style={{ flexDirection: "row", justifyContent: "space-between" }}>
              <Text>Total Paid:</Text>
              <Text>{money(totals.totalPaid)}</Text>
            </View>
            <View style={{ borderBottomWidth: 0.5, borderBottomColor: LIGHT, marginVertical: 4 }} />
            <View style={{ flexDirection: "row", justifyContent: "space-between" }}>
              <Text style={{ fontSize: 12, fontWeight: 700 }}>Balance Due:</Text>
              <Text
                style={{ fontSize: 12, fontWeight: 700, color: totals.balance > 0 ? RED : GREY }}
              >
                {money(totals.balance)}
              </Text>
            </View>
          </View>
        </View>
        <Text style={{ fontWeight: 700, marginBottom: 4 }}>TRANSACTIONS</Text>
        <View
          style={{ flexDirection: "row", backgroundColor: "#f3f4f6", padding: 4, fontWeight: 700 }}
        >
          <Cell width="15%">Date</Cell>
          <Cell width="15%">Type</Cell>
          <Cell width="35%">Description</Cell>
          <Cell width="12%" align="right">
            Debit
          </Cell>
          <Cell width="12%" align="right">
            Credit
          </Cell>
          <Cell width="15%" align="right" bold>
            Balance
          </Cell>
        </View>
        {rows.length === 0 ? (
          <Text style={{ textAlign: "center", color: LIGHT, padding: 8 }}>
            No transactions found for this period.
          </Text>
        ) : (
          rows.map((row) => (
            <View key={row.id} style={{ flexDirection: "row", padding: 4 }} wrap={false}>
              <Cell width="15%">{format(row.date, "dd/MM/yyyy")}</Cell>
              <Cell width="15%">{row.type.toUpperCase()}</Cell>
              <Cell width="35%">{row.description}</Cell>
              <Cell width="12%" align="right">
                {row.type === "order" ? money(row.amount) : "-"}
              </Cell>
              <Cell width="12%" align="right">
                {row.type === "payment" ? money(Math.abs(row.amount)) : "-"}
              </Cell>
              <Cell width="15%" align="right">
                {money(row.balance ?? 0)}
              </Cell>
            </View>
          ))
        )}
        <View
          fixed
          style={{
            position: "absolute",
            left: 40,
            right: 40,
            bottom: 30,
            borderTopWidth: 0.5,
            borderTopColor: "#e5e7eb",
            paddingTop: 4,
            flexDirection: "row",
            justifyContent: "space-between",
            fontSize: 8,
            color: LIGHT,
          }}
        >
          <Text>Generated by Velmarin system</Text>
          <Text render={({ pageNumber, totalPages }) => `Page ${pageNumber} of ${totalPages}`} />
        </View>
      </Page>
    </Document>
  );
}

const dashed = {
  borderBottomWidth: 0.5,
  borderBottomColor: "#000",
  borderStyle: "dashed" as const,
  marginVertical: 4,
};
const solid = { borderBottomWidth: 0.8, borderBottomColor: "#000", marginVertical: 4 };

/** The 80 mm roll statement. */
export function ThermalStatement({ customer, rows, totals, restaurant, userName }: StatementProps) {
  const money = (value: number) => `${restaurant.currencySymbol || "$"}${amount(value)}`;
  const height = Math.max(300, 200 + 14 * rows.length + 60);
  const showLogo = restaurant.invoiceSettings?.showLogo !== false && !!restaurant.logoUrl;
  const footer = restaurant.invoiceSettings?.footerMessage;
  return (
    <Document>
      <Page
        size={[226, height]}
        style={{
          paddingHorizontal: 10,
          paddingVertical: 12,
          fontFamily: pdfFontFamily("Helvetica"),
          fontSize: 7,
        }}
      >
        <View style={{ alignItems: "center" }}>
          {showLogo ? <Image src={restaurant.logoUrl} style={{ width: 48, height: 48 }} /> : null}
          <Text style={{ fontSize: 13, fontWeight: 700 }}>{restaurant.name ?? ""}</Text>
          {restaurant.address ? <Text>{restaurant.address}</Text> : null}
          {restaurant.phone ? <Text>Tel: {restaurant.phone}</Text> : null}
          <Text style={{ fontSize: 11, fontWeight: 700, marginTop: 4 }}>ACCOUNT STATEMENT</Text>
          <Text>
            {format(new Date(), "dd/MM/yyyy HH:mm")}
            {"  |  "}Ref: {statementRef(customer.id)}
          </Text>
          <Text>User: {userName || "Unknown"}</Text>
        </View>
        <View style={solid} />
        <Text style={{ fontWeight: 700 }}>BILL TO</Text>
        <Text style={{ fontSize: 9, fontWeight: 700 }}>{customer.name}</Text>
        {customer.phone ? <Text>{customer.phone}</Text> : null}
        {customer.email ? <Text>{customer.email}</Text> : null}
        <View style={dashed} />
        <View style={{ flexDirection: "row", justifyContent: "space-between", fontSize: 8 }}>
          <Text>Total Billed</Text>
          <Text>{money(totals.totalOrders)}</Text>
        </View>
        <View style={{ flexDirection: "row", justifyContent: "space-between", fontSize: 8 }}>
          <Text>Total Paid</Text>
          <Text>{money(totals.totalPaid)}</Text>
        </View>
        <View style={dashed} />
        <View
          style={{
            flexDirection: "row",
            justifyContent: "space-between",
            fontSize: 10,
            fontWeight: 700,
            color: totals.balance > 0 ? RED : "#000",
          }}
        >
          <Text>Balance Due</Text>
          <Text>{money(totals.balance)}</Text>
        </View>
        <View style={solid} />
        <Text style={{ fontWeight: 700 }}>TRANSACTIONS</Text>
        <View style={{ flexDirection: "row", fontSize: 6.5, fontWeight: 700, ...solid }}>
          <Cell width="22%">Date</Cell>
          <Cell width="18%">Type</Cell>
          <Cell width="30%">Description</Cell>
          <Cell width="15%" align="right">
            Amount
          </Cell>
          <Cell width="15%" align="right">
            Bal.
          </Cell>
        </View>
        {rows.length === 0 ? (
          <Text style={{ textAlign: "center" }}>No transactions found.</Text>
        ) : (
          rows.map((row) => (
            <View key={row.id} style={{ flexDirection: "row", fontSize: 6.5 }} wrap={false}>
              <Cell width="22%">{format(row.date, "dd/MM/yy")}</Cell>
              <Cell width="18%">{row.type.toUpperCase()}</Cell>
              <Cell width="30%">{row.description}</Cell>
              <Cell width="15%" align="right">
                {money(Math.abs(row.amount))}
              </Cell>
              <Cell width="15%" align="right">
                {money(row.balance ?? 0)}
              </Cell>
            </View>
          ))
        )}
        <View style={solid} />
        <View style={{ alignItems: "center" }}>
          {footer ? (
            <Text>{footer}</Text>
          ) : (
            <>
              <Text style={{ fontWeight: 700 }}>Thank you!</Text>
              <Text>Please visit us again</Text>
            </>
          )}
        </View>
      </Page>
    </Document>
  );
}

function restaurantDetails(): StatementRestaurant {
  const s = useSettingsStore.getState();
  const info = s.restaurantInfo;
  return {
    name: info?.name,
    address: info?.address,
    phone: info?.phone,
    email: info?.email,
    logoUrl: typeof info?.logoUrl === "string" ? info.logoUrl : undefined,
    currencySymbol: s.currencySymbol || "$",
    invoiceSettings: s.invoiceSettings,
  };
}

const userName = () => useUserStore.getState().currentUser?.name ?? "";

export function generateStatementPDFBlob(
  customer: StatementCustomer,
  rows: readonly StatementRow[],
  totals: LedgerTotals,
  restaurant: StatementRestaurant = restaurantDetails(),
): Promise<Blob> {
  const props = {
    customer: { ...customer, email: customer.email ?? "" },
    rows,
    totals,
    restaurant,
  };
  return renderPdfBlob(createElement(InvoiceStatement, { ...props, userName: userName() }));
}

export function generateThermalStatementPDFBlob(
  customer: StatementCustomer,
  rows: readonly StatementRow[],
  totals: LedgerTotals,
  restaurant: StatementRestaurant = restaurantDetails(),
): Promise<Blob> {
  return renderPdfBlob(
    createElement(ThermalStatement, { customer, rows, totals, restaurant, userName: userName() }),
  );
}

const STATEMENT_TICKET_PX = 540;
const STATEMENT_PAGE_PT = 400;

/** Whether the statement needs the image route: Arabic in a text it prints. */
export function statementHasArabic(
  customer: StatementCustomer,
  rows: readonly StatementRow[],
  restaurant: StatementRestaurant,
): boolean {
  return (
    hasArabic(restaurant.name) ||
    hasArabic(customer.name) ||
    hasArabic(restaurant.invoiceSettings?.footerMessage) ||
    rows.some((row) => hasArabic(row.description))
  );
}

/** The statement as a report pseudo-order the thermal ticket draws. */
export function statementTicketOrder(
  customer: StatementCustomer,
  rows: readonly StatementRow[],
  totals: LedgerTotals,
  now = new Date(),
): PrintedOrder {
  const charge = (row: StatementRow) => row.type === "order" || row.type === "merged";
  return {
    id: `stmt-${customer.id}-${now.getTime()}`,
    orderNumber: "FIN-STMT",
    orderType: "Customer Financials",
    status: "completed",
    timestamp: now.toISOString(),
    customer: null,
    customerName: customer.name,
    subtotal: totals.totalOrders,
    tax: 0,
    discount: totals.totalPaid,
    total: totals.balance,
    items: rows.map((row) => {
      const price = charge(row) ? row.amount : -row.amount;
      return {
        id: row.id,
        name: row.description,
        quantity: 1,
        basePrice: price,
        totalPrice: price,
        note: row.type === "payment" ? "Payment" : "",
      };
    }),
  } as PrintedOrder;
}

/** The statement drawn as a picture (Arabic shapes there), as a one-page PDF 400 points wide. */
async function statementImagePdf(
  customer: StatementCustomer,
  rows: readonly StatementRow[],
  totals: LedgerTotals,
): Promise<Blob> {
  const settings = buildTicketSettings();
  const ticketSettings = settings.logoUrl.startsWith("http")
    ? { ...settings, logoUrl: await inlineLogo(settings.logoUrl) }
    : settings;
  const { ThermalTicket } = await import("../../printing/ThermalTicket");
  const { container, dispose } = await mountOffscreen(
    createElement(ThermalTicket, {
      order: statementTicketOrder(customer, rows, totals),
      settings: ticketSettings,
      cashierName: userName(),
      type: "report",
      width: STATEMENT_TICKET_PX,
    }),
  );
  try {
    await waitForTicketReady(container, TICKET_SELECTOR);
    const element = container.querySelector<HTMLElement>(TICKET_SELECTOR);
    if (!element) throw new Error("Ticket element not found");
    const size = measure(element, STATEMENT_TICKET_PX);
    const png = await captureTicketPng(element, { pixelRatio: 1 });
    return await pictureToPdf(png, STATEMENT_PAGE_PT, size);
  } finally {
    dispose();
  }
}

/**
 * A customer statement without ESC/POS, on `printerName` (the device's printer when none is
 * named): Arabic statements as a picture of the thermal ticket, others as the thermal PDF.
 * Answers what `printBlob` answered; only the thermal PDF's own failures reach the caller.
 */
export async function handleSmartStatementPrint(
  customer: StatementCustomer,
  rows: readonly StatementRow[],
  totals: LedgerTotals,
  printerName?: string | null,
  silent = false,
): Promise<PrintResult> {
  const restaurant = restaurantDetails();
  const printer = printerName || useSettingsStore.getState().printerName || "";
  if (statementHasArabic(customer, rows, restaurant)) {
    console.log("[Printer] Detected Arabic content in statement. Rendering high-fidelity image...");
    try {
      return await printBlob(await statementImagePdf(customer, rows, totals), printer, silent);
    } catch (error) {
      console.error("[Printer] Arabic raster fallback failed for statement:", error);
    }
  }
  return printBlob(
    await generateThermalStatementPDFBlob(customer, rows, totals, restaurant),
    printer,
    silent,
  );
}
