import { useCallback, useEffect, useRef, useState } from "react";
import { PaymentModal, type PaymentModalProps } from "../../pos/payment/PaymentModal";
import { loadCashDrawerManager, loadCustomerDisplayManager } from "../../settings/deviceManagers";
import { BottomNav } from "../../shell/header/BottomNav";
import { usePermission } from "../../shell/access/usePermission";
import { useUserStore } from "../../shell/access/userStore";
import { useCurrency } from "../../format/currency";
import { useTranslation } from "../../i18n/translation";
import { toast } from "../../shell/providers/toast";
import {
  Badge,
  Button,
  Input,
  readNumberEntry,
  useNumberEntryMessage,
  type NumberReading,
} from "../../ui";
import { erpPage } from "../ErpRouteGuard";
import { useCatalogStore } from "../useCatalogStore";
import { openRetailCatalog } from "./catalogLive";
import { newClientKey } from "./clientKey";
import { HoldDialog, type HoldMode } from "./HoldDialog";
import { printRetailReceipt } from "./retailReceipt";
import {
  loadTillRegisters,
  loadTillSettings,
  retailSalesApi,
  type HeldSale,
  type TillRegister,
} from "./retailSalesApi";
import { TillCart } from "./TillCart";
import { TillSidePanel } from "./TillSidePanel";
import { INERT_ACTIONS, matchShortcut, type TillAction } from "./tillShortcuts";
import {
  checkoutErrorCode,
  useRetailTillStore,
  useTillTotals,
  type TillTax,
} from "./useRetailTillStore";

type Hint = { text: string; tone: "info" | "error" } | null;

/** Number from a prompt answer: empty reads 0, a text that is not a number is ignored. */
/**
 * A prompt's answer: null when cancelled; an empty answer is 0 (a quantity of 0 takes the line
 * off); a text that is no number, or a negative one, is refused with its reason, never rounded
 * up to 0 or dropped without a word.
 */
export function promptNumber(answer: string | null, decimals: number): NumberReading | null {
  if (answer === null) return null;
  return answer.trim() === "" ? { ok: true, value: 0 } : readNumberEntry(answer, { decimals });
}

const ignore = () => undefined;

/** Shows the basket's total on the customer's display as it changes. */
function CustomerDisplayFollower({ tax }: { tax: TillTax }) {
  const empty = useRetailTillStore((s) => s.lines.length === 0);
  const { grandTotal } = useTillTotals(tax);
  useEffect(() => {
    void loadCustomerDisplayManager()
      .then((display) => {
        if (!display) return;
        if (empty) display.showIdle();
        else display.showPayment(grandTotal, 0, grandTotal);
      })
      .catch(ignore);
  }, [empty, grandTotal]);
  return null;
}

/**
 * The payment sheet follows the total only while it is open (the basket cannot change then), so
 * scans do not redraw the closed sheet.
 */
function PaymentSheet({
  open,
  tax,
  ...rest
}: Pick<PaymentModalProps, "open" | "onOpenChange" | "registers" | "onConfirm"> & {
  tax: TillTax;
}) {
  const total = useRetailTillStore((s) => (open ? s.totals(tax).grandTotal : 0));
  // The till's role may hold the retail sale right alone; the sheet asks for that one.
  return (
    <PaymentModal
      {...rest}
      open={open}
      total={total}
      customer={null}
      excludeOrderId={null}
      requiredPermission="erp.pos.sell"
    />
  );
}

/** /erp/pos: the keyboard till of the retail catalogue. */
function RetailTillScreen() {
  const { t } = useTranslation();
  const explain = useNumberEntryMessage();
  const { fmt } = useCurrency();
  const { check } = usePermission();
  // Actions only: the screen reads the basket when a key or button needs it, so a scan redraws
  // the cart and the totals and not the whole screen.
  const till = useRetailTillStore.getState();
  const catalogLoading = useCatalogStore((s) => s.isLoading);
  const [registers, setRegisters] = useState<TillRegister[]>([]);
  const [registerId, setRegisterId] = useState("");
  const [tax, setTax] = useState<TillTax>({ rate: 0, enabled: false });
  const [businessName, setBusinessName] = useState("");
  const [hint, setHint] = useState<Hint>(null);
  const [clientKey, setClientKey] = useState(newClientKey);
  const [paying, setPaying] = useState(false);
  const [hold, setHold] = useState<HoldMode | null>(null);
  const scanRef = useRef<HTMLInputElement>(null);
  const blocked = paying || hold !== null;

  useEffect(() => openRetailCatalog(), []);

  useEffect(() => {
    void loadTillRegisters().then((list) => {
      setRegisters(list);
      setRegisterId((chosen) => chosen || list[0]?.id || "");
    });
    void loadTillSettings().then((s) => {
      setTax(s.tax);
      setBusinessName(s.businessName);
    });
  }, []);

  const refocus = useCallback(() => {
    if (!blocked) setTimeout(() => scanRef.current?.focus(), 0);
  }, [blocked]);
  useEffect(refocus, [refocus]);

  const startOver = () => {
    setHint(null);
    setClientKey(newClientKey());
  };
  const selectedLine = () => {
    const { lines, selectedKey } = useRetailTillStore.getState();
    return lines.find((l) => l.key === selectedKey);
  };
  const denied = () =>
    toast({
      title: t("common.access_denied", "Access Denied"),
      description: t(
        "common.access_denied_desc",
        "You do not have permission to open this screen.",
      ),
      variant: "destructive",
    });

  const lineOf = (key: string) => useRetailTillStore.getState().lines.find((l) => l.key === key);
  /** The number a prompt answers, or null after a cancel or a refusal the cashier is told of. */
  const ask = (label: string, current: number, decimals: number) => {
    const reading = promptNumber(window.prompt(label, String(current)), decimals);
    if (!reading) return null;
    if (reading.ok) return reading.value;
    toast({ title: label, description: explain(reading, decimals), variant: "destructive" });
    return null;
  };
  const askQty = (key: string) => {
    const line = lineOf(key);
    if (!line) return;
    const n = ask(t("erp.pos.qty_prompt", "Quantity"), line.qty, 3);
    if (n !== null) till.setQty(key, n);
  };
  const askPrice = (key: string) => {
    if (!check("erp.pos.price_override")) return denied();
    const line = lineOf(key);
    if (!line) return;
    const n = ask(t("erp.pos.price_prompt", "Unit price"), line.unitPrice, 2);
    if (n !== null) till.overridePrice(key, n);
  };
  const askDiscount = () => {
    if (!check("erp.pos.discount")) return denied();
    const current = useRetailTillStore.getState().discount.value;
    const n = ask(t("erp.pos.discount_prompt", "Discount amount"), current, 2);
    if (n !== null) till.setDiscount({ type: "amount", value: n });
  };
  const clearCart = () => {
    till.clear();
    startOver();
  };

  const run = (action: TillAction) => {
    const hasLines = useRetailTillStore.getState().lines.length > 0;
    const selected = selectedLine();
    if (action === "line_up") till.moveSelection(-1);
    if (action === "line_down") till.moveSelection(1);
    if (action === "set_qty" && selected) askQty(selected.key);
    if (action === "void_line" && selected) till.removeLine(selected.key);
    if (action === "price_override" && selected) askPrice(selected.key);
    if (action === "cart_discount" && hasLines) askDiscount();
    if (action === "suspend" && hasLines && check("erp.pos.suspend")) setHold("park");
    if (action === "resume" && check("erp.pos.suspend")) setHold("list");
    if (action === "pay" && hasLines) setPaying(true);
    if (action === "clear") clearCart();
  };
  const runRef = useRef(run);
  runRef.current = run;

  useEffect(() => {
    if (blocked) return;
    const onKey = (event: KeyboardEvent) => {
      const shortcut = matchShortcut(event);
      if (!shortcut || INERT_ACTIONS.has(shortcut.action)) return;
      event.preventDefault();
      runRef.current(shortcut.action);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [blocked]);

  const submit = (text: string) => {
    if (!text.trim()) return;
    const outcome = till.submitTerm(text);
    if (outcome.kind === "added") setHint(null);
    else if (outcome.kind === "not_found")
      setHint({
        text: t("erp.pos.not_found", 'No match for "{{term}}"', { term: text }),
        tone: "error",
      });
    else
      setHint({
        text: t(
          "erp.pos.multiple_matches",
          "Several products match — scan a barcode or pick from the catalog",
        ),
        tone: "error",
      });
  };

  const park = async (label: string) => {
    const { lines } = useRetailTillStore.getState();
    await retailSalesApi.park(label, lines, till.totals(tax).grandTotal, registerId);
    toast({ title: t("erp.hold.parked", "Sale held") });
    till.clear();
    startOver();
    setHold(null);
  };
  const resume = (sale: HeldSale) => {
    till.restore({
      lines: sale.items,
      discount: { type: "amount", value: 0 },
      resumeSaleId: sale.id,
    });
    startOver();
    setHold(null);
  };

  const onConfirm: PaymentModalProps["onConfirm"] = async (tenders, tip) => {
    const lines = useRetailTillStore.getState().lines;
    const receiptTotals = till.totals(tax, tip);
    const cashier = useUserStore.getState().currentUser;
    try {
      const answer = await till.completeSale(clientKey, registerId, tenders, tax, tip);
      setPaying(false);
      setClientKey(newClientKey());
      const change =
        answer.change > 0
          ? t("erp.pos.change_due", "Change due: {{amount}}", { amount: fmt(answer.change) })
          : undefined;
      toast(
        answer.recovered === "earlier"
          ? {
              title: t("erp.pos.sale_recovered", "Sale {{number}} was already recorded", {
                number: answer.saleNumber,
              }),
              description: t(
                "erp.pos.sale_recovered_earlier",
                "It holds the cart as first sent ({{total}}); the changes made since were not recorded and no receipt was printed.",
                { total: fmt(answer.total) },
              ),
            }
          : {
              title: t("erp.pos.sale_complete", "Sale {{number}} completed", {
                number: answer.saleNumber,
              }),
              description: change,
            },
      );
      void loadCustomerDisplayManager()
        .then((d) => d?.showSuccess(answer.total, answer.change))
        .catch(ignore);
      void loadCashDrawerManager()
        .then((drawer) =>
          drawer?.open({
            source: "auto_payment",
            cashierId: cashier?.id,
            cashierName: cashier?.name,
            orderNumber: answer.saleNumber,
          }),
        )
        .catch(ignore);
      // The cart on screen is not the one the recovered sale holds: its receipt would lie.
      if (answer.recovered === "earlier") return;
      void printRetailReceipt(
        answer.saleId,
        {
          businessName,
          saleNumber: String(answer.saleNumber),
          date: new Date(),
          cashierName: cashier?.name,
          lines,
          subtotal: receiptTotals.subtotal,
          discount: receiptTotals.discountTotal,
          tax: receiptTotals.tax,
          tip,
          total: answer.total,
          tenders,
          change: answer.change,
        },
        t,
      );
    } catch (error) {
      const { lastError, lastErrorDetail: detail } = useRetailTillStore.getState();
      const code = lastError === "no_answer" ? lastError : checkoutErrorCode(error);
      // The key recorded no sale: the next attempt takes a fresh one so it can be recorded.
      if (code === "client_key_reused") setClientKey(newClientKey());
      const { priceChanges } = useRetailTillStore.getState();
      if (code === "totals_mismatch" && priceChanges.length > 0) {
        toast({
          title: t("erp.err.price_changed", "A price changed in the catalogue"),
          description: priceChanges
            .map((c) =>
              t("erp.err.price_changed_line", "{{name}}: {{was}} → {{now}}", {
                name: c.name,
                was: fmt(c.was),
                now: fmt(c.now),
              }),
            )
            .join("; "),
          variant: "destructive",
          action: (
            <Button
              size="sm"
              variant="outline"
              data-testid="take-new-prices"
              onClick={() => useRetailTillStore.getState().takeNewPrices()}
            >
              {t("erp.pos.take_new_prices", "Take the new prices")}
            </Button>
          ),
        });
        return;
      }
      toast({
        title:
          code === "no_answer"
            ? t(
                "erp.err.no_answer",
                "The server did not answer — the sale may be recorded. Pay again: it will not be charged twice.",
              )
            : t(`erp.err.${code}`),
        description: detail ?? undefined,
        variant: "destructive",
      });
    }
  };

  // The till's role may hold the retail sale right alone; the sheet asks for that one.

  return (
    <main
      className="flex h-screen flex-col gap-3 p-gutter pb-24 lg:flex-row"
      data-testid="retail-till"
    >
      <section className="flex min-w-0 flex-1 flex-col gap-3">
        <div>
          <Input
            ref={scanRef}
            size="lg"
            className="text-lg"
            placeholder={t("erp.pos.scan_placeholder", "Scan a barcode, or type a code")}
            autoComplete="off"
            autoCorrect="off"
            spellCheck={false}
            inputMode="none"
            disabled={blocked}
            onBlur={refocus}
            onKeyDown={(e) => {
              if (e.key !== "Enter" || e.ctrlKey || e.metaKey) return;
              const text = e.currentTarget.value;
              e.currentTarget.value = "";
              submit(text);
            }}
            data-testid="scan-field"
          />
          <p
            className={
              hint?.tone === "error"
                ? "mt-1 text-sm text-destructive"
                : "mt-1 text-sm text-muted-foreground"
            }
            data-testid="scan-hint"
          >
            {hint?.text ?? "\u00a0"}
          </p>
        </div>
        <TillCart onEditQty={askQty} />
      </section>
      <TillSidePanel
        registers={registers}
        registerId={registerId}
        onRegister={setRegisterId}
        tax={tax}
        canSell={check("erp.pos.sell")}
        canHold={check("erp.pos.suspend")}
        onHold={() => setHold("park")}
        onResume={() => setHold("list")}
        onDiscount={askDiscount}
        onClear={clearCart}
        onPay={() => setPaying(true)}
      >
        {catalogLoading && (
          <Badge variant="secondary">{t("erp.pos.loading_catalog", "Loading catalog…")}</Badge>
        )}
      </TillSidePanel>
      <CustomerDisplayFollower tax={tax} />
      <PaymentSheet
        open={paying}
        onOpenChange={setPaying}
        tax={tax}
        registers={registers}
        onConfirm={onConfirm}
      />
      <HoldDialog mode={hold} onClose={() => setHold(null)} onPark={park} onResume={resume} />
      <BottomNav />
    </main>
  );
}

export default erpPage("erp.pos.sell", RetailTillScreen);
