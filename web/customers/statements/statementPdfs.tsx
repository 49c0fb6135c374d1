// The statement as PDF: an A4 page flow and an 80 mm roll. Latin text is Helvetica; Arabic
// falls back to the bundled Arabic face, which Helvetica lacks.
import { Document, Image, Page, Text, View } from "@react-pdf/renderer";
import { format } from "date-fns";
import { createElement, type ReactNode } from "react";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { pdfFontFamily } from "../../printing/pdfFonts";
import { renderPdfBlob } from "../../printing/pdfDocuments";
import { currentPrintUserName } from "../../printing/printUser";
import { moneyText } from "../../printing/ticketFigures";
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
  currencyPosition?: string;
  currencySpace?: boolean;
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
  const money = (value: number) => moneyText(value, restaurant);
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
  const money = (value: number) => moneyText(value, restaurant);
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

/** The restaurant as the statements print it, from the settings as they stand now. */
export function statementRestaurant(): StatementRestaurant {
  const s = useSettingsStore.getState();
  const info = s.restaurantInfo;
  return {
    name: info?.name,
    address: info?.address,
    phone: info?.phone,
    email: info?.email,
    logoUrl: typeof info?.logoUrl === "string" ? info.logoUrl : undefined,
    currencySymbol: s.currencySymbol || "$",
    currencyPosition: s.currencyPosition,
    currencySpace: s.currencySpace,
    invoiceSettings: s.invoiceSettings,
  };
}

export function generateStatementPDFBlob(
  customer: StatementCustomer,
  rows: readonly StatementRow[],
  totals: LedgerTotals,
  restaurant: StatementRestaurant = statementRestaurant(),
): Promise<Blob> {
  const props = {
    customer: { ...customer, email: customer.email ?? "" },
    rows,
    totals,
    restaurant,
  };
  return renderPdfBlob(
    createElement(InvoiceStatement, { ...props, userName: currentPrintUserName() }),
  );
}

export function generateThermalStatementPDFBlob(
  customer: StatementCustomer,
  rows: readonly StatementRow[],
  totals: LedgerTotals,
  restaurant: StatementRestaurant = statementRestaurant(),
): Promise<Blob> {
  return renderPdfBlob(
    createElement(ThermalStatement, {
      customer,
      rows,
      totals,
      restaurant,
      userName: currentPrintUserName(),
    }),
  );
}
