// Building blocks of the captured image tickets. The capture is thresholded to pure black and
// white, so bars are solid black with white text and rules are thin black lines.
import { createContext, useContext, type CSSProperties, type ReactNode } from "react";
import { getCategoryNameMap, groupItemsByCategory } from "./categoryGroups";
import type { PrintItem } from "./printedOrder";
import { IMAGE_TICKET_FONT_FAMILY } from "./ticketFonts";

/** The pipeline looks for this id inside its own off-screen container. */
export const TICKET_ELEMENT_ID = "arabic-thermal-ticket";

const RightToLeft = createContext(false);

/**
 * Right-to-left text must not be letter-spaced (it detaches Arabic letters), and each piece
 * takes its direction from its own content so numbers and Latin names keep their order.
 */
function directional(style: CSSProperties | undefined, rtl: boolean): CSSProperties {
  return rtl ? { ...style, letterSpacing: 0, unicodeBidi: "plaintext" } : { ...style };
}

export function TicketRoot({
  id = TICKET_ELEMENT_ID,
  rtl,
  width,
  lineHeight,
  children,
}: {
  id?: string;
  rtl: boolean;
  width: number;
  lineHeight?: number;
  children: ReactNode;
}) {
  return (
    <RightToLeft.Provider value={rtl}>
      <div
        id={id}
        dir={rtl ? "rtl" : "ltr"}
        style={directional(
          {
            width,
            padding: 20,
            boxSizing: "border-box",
            background: "#fff",
            color: "#000",
            fontFamily: IMAGE_TICKET_FONT_FAMILY,
            lineHeight: lineHeight ?? (rtl ? 1.55 : undefined),
          },
          rtl,
        )}
      >
        {children}
      </div>
    </RightToLeft.Provider>
  );
}

export function useRightToLeft(): boolean {
  return useContext(RightToLeft);
}

type BlockProps = { style?: CSSProperties; children?: ReactNode };

export function P({ style, children }: BlockProps) {
  const rtl = useRightToLeft();
  return <p style={directional({ margin: 0, ...style }, rtl)}>{children}</p>;
}

export function Span({ style, children }: BlockProps) {
  const rtl = useRightToLeft();
  return <span style={directional(style, rtl)}>{children}</span>;
}

export function Td({ style, children, colSpan }: BlockProps & { colSpan?: number }) {
  const rtl = useRightToLeft();
  return (
    <td
      colSpan={colSpan}
      style={directional({ padding: "2px 0", verticalAlign: "top", ...style }, rtl)}
    >
      {children}
    </td>
  );
}

export function Th({ style, children }: BlockProps) {
  const rtl = useRightToLeft();
  return <th style={directional({ padding: "2px 0", ...style }, rtl)}>{children}</th>;
}

/** Numbers, money, dates and phone numbers: left to right, isolated, never wrapped. */
export function Ltr({ children, style }: BlockProps) {
  return (
    <span dir="ltr" style={{ unicodeBidi: "isolate", whiteSpace: "nowrap", ...style }}>
      {children}
    </span>
  );
}

export function DashedRule({ weight = 1 }: { weight?: number }) {
  return <div style={{ borderTop: `${weight}px dashed #000`, margin: "8px 0" }} />;
}

export function SolidRule() {
  return <div style={{ borderTop: "1px solid #000", margin: "6px 0" }} />;
}

export function DottedRule() {
  return <div style={{ borderTop: "1px dotted #000", margin: "6px 0" }} />;
}

/** A solid black band with white text. */
export function Band({ style, children }: BlockProps) {
  const rtl = useRightToLeft();
  return (
    <div
      style={directional(
        {
          background: "#000",
          color: "#fff",
          textAlign: "center",
          fontWeight: 700,
          padding: "6px 4px",
          margin: "6px 0",
          ...style,
        },
        rtl,
      )}
    >
      {children}
    </div>
  );
}

export function PagerBox({
  pager,
  withHash,
  numberPx = 36,
  labelPx = 12,
}: {
  pager: unknown;
  withHash: boolean;
  numberPx?: number;
  labelPx?: number;
}) {
  const rtl = useRightToLeft();
  const number = pager == null ? "" : String(pager).trim();
  if (!number) return null;
  return (
    <div
      style={{
        border: "2px solid #000",
        borderRadius: 8,
        padding: "6px 10px",
        margin: "8px auto",
        textAlign: "center",
        width: "fit-content",
        minWidth: "50%",
      }}
    >
      <P style={{ fontSize: labelPx, fontWeight: 700, letterSpacing: rtl ? 0 : 3 }}>بيجر · PAGER</P>
      <P style={{ fontSize: numberPx, fontWeight: 900, lineHeight: 1.1 }}>
        <Ltr>{withHash ? `#${number}` : number}</Ltr>
      </P>
    </div>
  );
}

/** Half the ticket's width square, unless a side is given. */
export function Logo({
  url,
  width,
  side = Math.round(width / 2),
  crossOrigin,
}: {
  url: string;
  width: number;
  side?: number;
  crossOrigin?: "anonymous";
}) {
  return (
    <div style={{ display: "flex", justifyContent: "center", marginBottom: 6 }}>
      <img
        src={url}
        alt=""
        crossOrigin={crossOrigin}
        style={{ width: side, height: side, objectFit: "contain" }}
      />
    </div>
  );
}

interface HeaderSettings {
  name?: string;
  address?: string;
  phone?: string;
  logoUrl?: string;
  invoiceSettings?: { showLogo?: boolean };
}

/** The restaurant's logo, name, address and phone, centred. */
export function TicketHeader({
  settings,
  width,
  px,
  withLogo = true,
  logoSide,
  crossOrigin,
}: {
  settings: HeaderSettings;
  width: number;
  px: (size: number) => number;
  withLogo?: boolean;
  logoSide?: number;
  crossOrigin?: "anonymous";
}) {
  const logo = withLogo && settings.invoiceSettings?.showLogo !== false && settings.logoUrl;
  return (
    <div style={{ textAlign: "center" }}>
      {logo && <Logo url={logo} width={width} side={logoSide} crossOrigin={crossOrigin} />}
      {settings.name && (
        <P style={{ fontSize: px(30), fontWeight: 700, textTransform: "uppercase" }}>
          {settings.name}
        </P>
      )}
      {settings.address && <P style={{ fontSize: px(18), fontWeight: 700 }}>{settings.address}</P>}
      {settings.phone && (
        <P style={{ fontSize: px(18), fontWeight: 700 }}>
          {"Tel: "}
          <Ltr>{settings.phone}</Ltr>
        </P>
      )}
    </div>
  );
}

export function QrImage({ src }: { src: string }) {
  return (
    <div style={{ display: "flex", justifyContent: "center", margin: "6px 0" }}>
      <img src={src} alt="" width={130} height={130} style={{ width: 130, height: 130 }} />
    </div>
  );
}

/** The blank paper the printer feeds past before the cut. */
export function TailSpace() {
  return <div style={{ height: 32 }} />;
}

interface ItemRowsProps {
  items: PrintItem[];
  grouped: boolean;
  showTitles: boolean;
  span: number;
  ruleWeight?: number;
  titleStyle: CSSProperties;
  renderItem: (item: PrintItem, key: string) => ReactNode;
}

/**
 * The item table: a column of each width, a bold head row over a rule holding `children`, and
 * the items' rows below it.
 */
export function ItemTable({
  style,
  columns,
  headStyle,
  children,
  ...rows
}: Omit<ItemRowsProps, "span"> & {
  style: CSSProperties;
  columns: string[];
  headStyle?: CSSProperties;
  children: ReactNode;
}) {
  return (
    <table style={style}>
      <colgroup>
        {columns.map((w, i) => (
          <col key={i} style={{ width: w }} />
        ))}
      </colgroup>
      <thead>
        <tr style={{ ...headStyle, fontWeight: 700, borderBottom: "1px solid #000" }}>
          {children}
        </tr>
      </thead>
      <ItemRows span={columns.length} {...rows} />
    </table>
  );
}

/**
 * The item table's body: in order, or grouped by category with a dashed rule between groups
 * and, when asked, each group's title.
 */
function ItemRows({
  items,
  grouped,
  showTitles,
  span,
  ruleWeight,
  titleStyle,
  renderItem,
}: ItemRowsProps) {
  const groups = grouped
    ? groupItemsByCategory(items, getCategoryNameMap())
    : [{ key: "all", title: "", items }];
  return (
    <tbody>
      {groups.map((group, g) => [
        g > 0 && (
          <tr key={`${group.key}-rule`}>
            <Td colSpan={span}>
              <DashedRule weight={ruleWeight} />
            </Td>
          </tr>
        ),
        showTitles && grouped && group.title && (
          <tr key={`${group.key}-title`}>
            <Td colSpan={span} style={titleStyle}>
              {group.title}
            </Td>
          </tr>
        ),
        ...group.items.map((item, i) => renderItem(item, `${g}-${i}`)),
      ])}
    </tbody>
  );
}
