import { Lock, Pencil, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { useNavigate } from "react-router";
import { generateDocumentPDFBlob } from "../printing/pdfDocuments";
import { printBlob } from "../printing/printBlob";
import { usePermission } from "../shell/access/usePermission";
import { isRightToLeft, useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import { useSettingsStore } from "../settings/useSettingsStore";
import {
  BackButton,
  Badge,
  Button,
  Field,
  FormDialog,
  Input,
  LabelledTable,
  Select,
  TableCell,
  TableRow,
  TitledCard,
} from "../ui";
import { invoiceFigures, OLD_BALANCE, SAMPLE_PRODUCTS, type PurchaseLine } from "./purchaseInvoice";

const us = (n: number) => n.toLocaleString("en-US", { minimumFractionDigits: 2 });

/** A sketch of a supplier purchase invoice on sample data; nothing is stored. */
export default function PurchasesPage() {
  const { t, language } = useTranslation();
  const navigate = useNavigate();
  const { check } = usePermission();
  const [number, setNumber] = useState("INV-0001/2025");
  const [date, setDate] = useState(new Date().toISOString().slice(0, 10));
  const [payment, setPayment] = useState("");
  const [lines, setLines] = useState<PurchaseLine[]>([
    {
      id: 1,
      productId: "101",
      name: "Chicken Breast (kg)",
      quantity: 10,
      price: 1200,
      total: 12000,
    },
  ]);
  const [editor, setEditor] = useState<{
    line: PurchaseLine | null;
    productId: string;
    quantity: string;
    price: number;
  } | null>(null);
  const figures = invoiceFigures(lines, payment);
  const lock = <Lock className="size-3" aria-hidden="true" />;

  const saveLine = () => {
    if (!editor) return;
    const product = SAMPLE_PRODUCTS.find((p) => p.id === editor.productId) ?? SAMPLE_PRODUCTS[0];
    const quantity = Number.parseFloat(editor.quantity) || 0;
    const line = {
      id: editor.line?.id ?? Date.now(),
      productId: product.id,
      name: product.name,
      quantity,
      price: editor.price,
      total: quantity * editor.price,
    };
    setLines((all) =>
      editor.line ? all.map((l) => (l.id === editor.line!.id ? line : l)) : [...all, line],
    );
    setEditor(null);
  };
  const print = async () => {
    const s = useSettingsStore.getState();
    const blob = await generateDocumentPDFBlob(
      {
        orderNumber: number,
        orderType: "takeaway",
        status: "completed",
        timestamp: date,
        subtotal: figures.invoiceTotal,
        total: figures.totalDebt,
        discount: 0,
        customerName: "Atlas Provisions",
        items: lines.map((l) => ({
          name: l.name,
          quantity: l.quantity,
          basePrice: l.price,
          totalPrice: l.total,
        })),
      } as never,
      "invoice",
      {
        ...s.restaurantInfo,
        currencySymbol: s.currencySymbol,
        invoiceSettings: s.invoiceSettings,
      } as never,
    );
    await printBlob(blob);
  };

  return (
    <div
      className="flex flex-col gap-4 p-4"
      dir={isRightToLeft(language) ? "rtl" : "ltr"}
      data-testid="purchases-page"
    >
      <header className="flex items-center justify-between">
        <div className="flex items-center gap-2">
          <Badge>SB</Badge>
          <span className="font-semibold">Sunrise Bistro</span> ·{" "}
          {t("purchases.management", "Purchase Management")}
        </div>
        <div>Nadia K. · {t("purchases.admin", "Admin")}</div>
      </header>
      <div className="flex items-center gap-3">
        <BackButton onClick={() => navigate(-1)} label={t("common.go_back", "Go Back")} />
        <div className="flex-1">
          <h1 className="text-xl font-semibold">{t("purchases.title", "Purchase Invoice")}</h1>
          <p className="text-sm text-muted-foreground">
            {t("purchases.subtitle", "Create and manage supplier purchases")}
          </p>
        </div>
        <Button variant="outline" onClick={() => void print()}>
          {t("purchases.print", "Print")}
        </Button>
        <Button
          disabled={!check("inventory.create")}
          onClick={() =>
            lines.length
              ? toast({
                  title: t("purchases.success", "Success"),
                  description: t("purchases.success_msg", "Invoice Validated Successfully!"),
                })
              : toastError(
                  t("purchases.error", "Error"),
                  t("purchases.empty_invoice_msg", "Cannot save an empty invoice"),
                )
          }
        >
          {!check("inventory.create") ? lock : null}
          {t("purchases.validate_invoice", "Validate Invoice")}
        </Button>
      </div>
      <div className="grid gap-4 lg:grid-cols-[1fr_2fr]">
        <TitledCard
          title={t("purchases.supplier_details", "Supplier Details")}
          contentClassName="flex flex-col gap-2 text-sm"
        >
          <p>
            <Badge variant="success">{t("purchases.active", "Active")}</Badge> Atlas Provisions —
            Atlas Foods Ltd.
          </p>
          <Field label={t("purchases.invoice_number", "Invoice Number")}>
            <Input value={number} onChange={(e) => setNumber(e.target.value)} />
          </Field>
          <Field label={t("purchases.date", "Date")}>
            <Input type="date" value={date} onChange={(e) => setDate(e.target.value)} />
          </Field>
          <p>
            {t("purchases.old_balance", "Old Balance")}: {us(OLD_BALANCE)}
          </p>
          <p>
            {t("purchases.current_invoice", "Current Invoice")}: + {us(figures.invoiceTotal)}
          </p>
          <p>
            {t("purchases.total_debt", "Total Debt")}: {us(figures.totalDebt)}
          </p>
          <Field label={t("purchases.payment_versement", "Payment (Versement)")}>
            <Input
              placeholder="0.00"
              value={payment}
              onChange={(e) => setPayment(e.target.value)}
            />
          </Field>
          <p className="font-semibold">
            {t("purchases.new_balance", "New Balance")}:{" "}
            <span data-testid="purchase-new-balance">{us(figures.newBalance)}</span>
          </p>
        </TitledCard>
        <TitledCard
          title={
            <>
              {t("purchases.items", "Items")} ({lines.length})
            </>
          }
          action={
            <Button
              disabled={!check("inventory.create")}
              onClick={() =>
                setEditor({
                  line: null,
                  productId: SAMPLE_PRODUCTS[0].id,
                  quantity: "1",
                  price: SAMPLE_PRODUCTS[0].price,
                })
              }
            >
              {!check("inventory.create") ? lock : <Plus aria-hidden="true" />}
              {t("purchases.add_product", "Add Product")}
            </Button>
          }
        >
          {!lines.length ? (
            <p>{t("purchases.no_products_msg", "No products added yet.")}</p>
          ) : (
            <LabelledTable
              labels={[
                t("purchases.product", "Product"),
                t("purchases.qty", "Qty"),
                t("purchases.price", "Price"),
                t("purchases.total", "Total"),
              ]}
              action
            >
              {lines.map((l) => (
                <TableRow key={l.id}>
                  <TableCell>{l.name}</TableCell>
                  <TableCell>
                    <Badge variant="secondary">{l.quantity}</Badge>
                  </TableCell>
                  <TableCell>{l.price.toFixed(2)}</TableCell>
                  <TableCell>{l.total.toFixed(2)}</TableCell>
                  <TableCell className="flex gap-1">
                    <Button
                      size="icon"
                      variant="ghost"
                      aria-label={t("purchases.edit_product", "Edit Product")}
                      disabled={!check("inventory.edit")}
                      onClick={() =>
                        setEditor({
                          line: l,
                          productId: l.productId,
                          quantity: String(l.quantity),
                          price: l.price,
                        })
                      }
                    >
                      {check("inventory.edit") ? <Pencil aria-hidden="true" /> : lock}
                    </Button>
                    <Button
                      size="icon"
                      variant="ghost"
                      aria-label={t("inventory.common.delete", "Delete")}
                      disabled={!check("inventory.delete")}
                      onClick={() => setLines((all) => all.filter((x) => x.id !== l.id))}
                    >
                      {check("inventory.delete") ? <Trash2 aria-hidden="true" /> : lock}
                    </Button>
                  </TableCell>
                </TableRow>
              ))}
            </LabelledTable>
          )}
          <div className="mt-2 flex justify-between text-sm">
            <span>
              {t("purchases.subtotal_items", "Subtotal Items")}: {figures.units}{" "}
              {t("purchases.units", "units")}
            </span>
            <span className="font-semibold">
              {t("purchases.invoice_total", "Invoice Total")}: {figures.invoiceTotal.toFixed(2)}
            </span>
          </div>
        </TitledCard>
      </div>
      <FormDialog
        open={!!editor}
        onOpenChange={(o) => !o && setEditor(null)}
        title={
          editor?.line
            ? t("purchases.edit_product", "Edit Product")
            : t("purchases.add_product", "Add Product")
        }
        footer={
          <>
            <Button variant="outline" onClick={() => setEditor(null)}>
              {t("purchases.cancel", "Cancel")}
            </Button>
            <Button onClick={saveLine}>
              {editor?.line
                ? t("common.update", "Update")
                : t("purchases.add_to_list", "Add to List")}
            </Button>
          </>
        }
      >
        {editor ? (
          <>
            <Field label={t("purchases.product", "Product")}>
              <Select
                value={editor.productId}
                disabled={!!editor.line}
                options={SAMPLE_PRODUCTS.map((p) => ({ value: p.id, label: p.name }))}
                onValueChange={(productId) =>
                  setEditor({
                    ...editor,
                    productId,
                    price: SAMPLE_PRODUCTS.find((p) => p.id === productId)!.price,
                  })
                }
              />
            </Field>
            <Field label={t("purchases.quantity", "Quantity")}>
              <Input
                inputMode="decimal"
                value={editor.quantity}
                onChange={(e) => setEditor({ ...editor, quantity: e.target.value })}
              />
            </Field>
            <p>
              {t("purchases.line_total", "Line Total:")}{" "}
              {((Number.parseFloat(editor.quantity) || 0) * editor.price).toFixed(2)}
            </p>
          </>
        ) : null}
      </FormDialog>
    </div>
  );
}
