import { Bell, Pencil, Trash2 } from "lucide-react";
import { useState } from "react";
import { useNavigate } from "react-router";
import { margin } from "../../purchases/purchaseInvoice";
import { isRightToLeft, useTranslation } from "../../i18n/translation";
import {
  BackButton,
  Badge,
  Button,
  Card,
  CardContent,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  Field,
  FormDialog,
  Input,
  LabelledTable,
  SearchInput,
  TableCell,
  TableRow,
  Textarea,
} from "../../ui";

interface Line {
  id: string;
  name: string;
  quantity: number;
  pricePerUnit: number;
  total: number;
  barcode?: string;
  family?: string;
  subFamily?: string;
  sellingPrice1?: number;
  sellingPrice2?: number;
  sellingPrice3?: number;
}
const INITIAL: Line[] = [
  { id: "1", name: "Product Name 1", quantity: 3, pricePerUnit: 1000, total: 3000 },
  { id: "2", name: "Product Name 6", quantity: 5, pricePerUnit: 1500, total: 7500 },
  { id: "3", name: "Product Name 5", quantity: 2, pricePerUnit: 1500, total: 3000 },
  { id: "4", name: "Product Name 4", quantity: 7, pricePerUnit: 200, total: 1400 },
];
const fr = (n: number) =>
  n.toLocaleString("fr-FR", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const num = (text: string) =>
  Number.isFinite(Number.parseFloat(text)) ? Number.parseFloat(text) : 0;
type Form = {
  name: string;
  quantity: string;
  pricePerUnit: string;
  barcode: string;
  family: string;
  subFamily: string;
  s1: string;
  s2: string;
  s3: string;
};

/** A sketch of a buying invoice on sample data; nothing is stored. */
export default function BuyingInvoicePage() {
  const { t, language } = useTranslation();
  const navigate = useNavigate();
  const [lines, setLines] = useState(INITIAL);
  const [editMode, setEditMode] = useState(false);
  const [mode, setMode] = useState<"insert" | "add">("insert");
  const [search, setSearch] = useState("");
  const [editor, setEditor] = useState<{ id: string | null; form: Form } | null>(null);
  const open = (line: Line | null) =>
    setEditor({
      id: line?.id ?? null,
      form: line
        ? {
            name: line.name,
            quantity: String(line.quantity),
            pricePerUnit: String(line.pricePerUnit),
            barcode: line.barcode ?? "61355154212366",
            family: line.family ?? "Family",
            subFamily: line.subFamily ?? "Sub Family",
            s1: String(line.sellingPrice1 ?? 1600),
            s2: String(line.sellingPrice2 ?? 1550),
            s3: String(line.sellingPrice3 ?? 1490),
          }
        : {
            name: "",
            quantity: "20",
            pricePerUnit: "1500",
            barcode: "",
            family: "",
            subFamily: "",
            s1: "0",
            s2: "0",
            s3: "0",
          },
    });
  const save = () => {
    if (!editor || !editor.form.name) return;
    const f = editor.form;
    const quantity = Math.trunc(num(f.quantity));
    const price = num(f.pricePerUnit);
    const line: Line = {
      id: editor.id ?? String(Date.now()),
      name: f.name,
      quantity,
      pricePerUnit: price,
      total: quantity * price,
      barcode: f.barcode,
      family: f.family,
      subFamily: f.subFamily,
      sellingPrice1: num(f.s1),
      sellingPrice2: num(f.s2),
      sellingPrice3: num(f.s3),
    };
    setLines((all) =>
      editor.id ? all.map((l) => (l.id === editor.id ? line : l)) : [...all, line],
    );
    setEditor(null);
  };
  const f = editor?.form;
  const price = f ? num(f.pricePerUnit) : 0;
  return (
    <div
      className="flex flex-col gap-4 p-4"
      dir={isRightToLeft(language) ? "rtl" : "ltr"}
      data-testid="buying-invoice-page"
    >
      <header className="flex items-center gap-3">
        <span className="font-semibold">Sunrise Bistro · Harbour Outlet</span>
        <SearchInput
          className="max-w-xs"
          placeholder={t("invoices.buying.search_placeholder", "Search for a product")}
        />
        <span className="relative">
          <Bell aria-hidden="true" />
          <Badge className="absolute -top-2 -end-2">2</Badge>
        </span>
        <span>Omar T. · Cashier</span>
      </header>
      <div className="flex items-center gap-2">
        <BackButton onClick={() => navigate(-1)} label={t("common.go_back", "Go Back")} />
        <h1 className="text-xl font-semibold">{t("invoices.buying.title", "Buying INVOICE")}</h1>
      </div>
      <div className="grid gap-4 lg:grid-cols-[1fr_2fr]">
        <Card>
          <CardContent className="flex flex-col gap-1 p-4 text-sm">
            <p className="font-semibold">
              Atlas Provisions{" "}
              <Button size="icon" variant="ghost" aria-label="Edit">
                <Pencil aria-hidden="true" />
              </Button>
            </p>
            <p>
              {t("invoices.buying.old_balance", "Old Balance :")} {fr(0)}
            </p>
            <p>{t("invoices.buying.number_prefix", "N°:")} 0001/2024</p>
            <p>{t("invoices.buying.date", "Date :")} 24/01/2025 8:15PM</p>
            <p>
              {t("invoices.buying.payment", "Payment :")} {fr(90000)}
            </p>
            <p>
              {t("invoices.buying.new_balance", "New Balance :")} {fr(100000)}
            </p>
            <p>
              {t("invoices.buying.total", "Total :")} {fr(190000)}
            </p>
            <div className="flex gap-2">
              <Button variant="outline">{t("purchases.print", "Print")}</Button>
              <Button
                onClick={() => {
                  setEditMode(!editMode);
                  setMode(editMode ? "insert" : "add");
                }}
              >
                {editMode ? "Validate" : "Edit"}
              </Button>
            </div>
          </CardContent>
        </Card>
        <Card>
          <CardContent className="flex flex-col gap-2 p-4">
            <h2 className="font-semibold">{t("invoices.buying.products_title", "Products")}</h2>
            <div className="flex flex-wrap gap-2">
              <Button
                variant={mode === "insert" ? "default" : "outline"}
                onClick={() => {
                  setMode("insert");
                  open(null);
                }}
              >
                {t("invoices.buying.tabs.insert", "Insert a product")}
              </Button>
              <Button
                variant={mode === "add" ? "default" : "outline"}
                onClick={() => {
                  setMode("add");
                  open(null);
                }}
              >
                {t("invoices.buying.tabs.add", "Add a new product")}
              </Button>
              <SearchInput
                className="max-w-xs"
                value={search}
                onChange={(e) => setSearch(e.target.value)}
              />
              <DropdownMenu>
                <DropdownMenuTrigger asChild>
                  <Button variant="outline">P</Button>
                </DropdownMenuTrigger>
                <DropdownMenuContent>
                  <DropdownMenuItem>
                    {t("invoices.buying.sort.low_high", "Price: Low to High")}
                  </DropdownMenuItem>
                  <DropdownMenuItem>
                    {t("invoices.buying.sort.high_low", "Price: High to Low")}
                  </DropdownMenuItem>
                  <DropdownMenuItem>
                    {t("invoices.buying.sort.name_az", "Name: A to Z")}
                  </DropdownMenuItem>
                </DropdownMenuContent>
              </DropdownMenu>
            </div>
            <LabelledTable
              labels={[
                t("invoices.buying.table.name", "Product Name"),
                t("invoices.buying.table.quantity", "Quantity"),
                t("invoices.buying.table.price_unit", "Price/Unit"),
                t("invoices.buying.total", "Total :"),
              ]}
              action
            >
              {lines.map((l) => (
                <TableRow key={l.id} data-testid="buying-line">
                  <TableCell>{l.name}</TableCell>
                  <TableCell>{l.quantity}</TableCell>
                  <TableCell>{l.pricePerUnit.toFixed(2)}</TableCell>
                  <TableCell>{l.total.toFixed(2)}</TableCell>
                  <TableCell className="flex gap-1">
                    <Button size="icon" variant="ghost" aria-label="Edit" onClick={() => open(l)}>
                      <Pencil aria-hidden="true" />
                    </Button>
                    <Button
                      size="icon"
                      variant="ghost"
                      aria-label="Delete"
                      onClick={() =>
                        editMode && setLines((all) => all.filter((x) => x.id !== l.id))
                      }
                    >
                      <Trash2
                        className={editMode ? "text-destructive" : undefined}
                        aria-hidden="true"
                      />
                    </Button>
                  </TableCell>
                </TableRow>
              ))}
            </LabelledTable>
            <p className="text-sm">
              {t(
                "invoices.buying.summary",
                "Number of products = {{count}}, Total Quantities = {{total}}",
                { count: lines.length, total: lines.reduce((s, l) => s + l.quantity, 0) },
              )}
            </p>
          </CardContent>
        </Card>
      </div>
      <FormDialog
        open={!!editor}
        onOpenChange={(o) => !o && setEditor(null)}
        title={t("invoices.buying.modal.title", "Add / Update Product")}
        footer={
          <>
            <Button onClick={save}>{t("invoices.buying.modal.save_button", "Add / Update")}</Button>
          </>
        }
      >
        {f && editor ? (
          <div className="grid gap-2 sm:grid-cols-2">
            <Field label="Product Name" className="sm:col-span-2">
              <Textarea
                placeholder="PRODUCT NAME 1"
                value={f.name}
                onChange={(e) => setEditor({ ...editor, form: { ...f, name: e.target.value } })}
              />
            </Field>
            {(["barcode", "family", "subFamily"] as const).map((k) => {
              const label =
                k === "barcode"
                  ? t("invoices.buying.modal.barcode", "Barcode")
                  : k === "family"
                    ? t("invoices.buying.modal.family", "Family")
                    : t("invoices.buying.modal.sub_family", "Sub family");
              return (
                <Field key={k} label={label}>
                  <Input
                    placeholder={label}
                    value={f[k]}
                    onChange={(e) => setEditor({ ...editor, form: { ...f, [k]: e.target.value } })}
                  />
                </Field>
              );
            })}
            <Field
              label={t("invoices.buying.table.quantity", "Quantity")}
              hint={t("invoices.buying.modal.new_quantity", "New Quantity : {{quantity}}", {
                quantity: 2,
              })}
            >
              <Input
                inputMode="numeric"
                value={f.quantity}
                onChange={(e) => setEditor({ ...editor, form: { ...f, quantity: e.target.value } })}
              />
            </Field>
            <Field
              label={t("invoices.buying.table.price_unit", "Price/Unit")}
              hint={t("invoices.buying.modal.new_cost", "New Cost : {{cost}}", {
                cost: price > 0 ? (0.994274 * price).toFixed(2) : "0.00",
              })}
            >
              <Input
                inputMode="decimal"
                value={f.pricePerUnit}
                onChange={(e) =>
                  setEditor({ ...editor, form: { ...f, pricePerUnit: e.target.value } })
                }
              />
            </Field>
            {(["s1", "s2", "s3"] as const).map((k, i) => {
              const m = margin(num(f[k]), price);
              const red = k === "s3" && m < 0;
              return (
                <Field
                  key={k}
                  label={
                    <span className={red ? "text-destructive" : undefined}>
                      {t(`invoices.buying.modal.selling_price_${i + 1}`, `Selling Price ${i + 1}`)}{" "}
                      ({m}%)
                    </span>
                  }
                >
                  <Input
                    className={red ? "text-destructive" : undefined}
                    inputMode="decimal"
                    value={f[k]}
                    onChange={(e) => setEditor({ ...editor, form: { ...f, [k]: e.target.value } })}
                  />
                </Field>
              );
            })}
          </div>
        ) : null}
      </FormDialog>
    </div>
  );
}
