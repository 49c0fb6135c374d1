import { AlertCircle, ChevronDown } from "lucide-react";
import { useState } from "react";
import type { CashRegister } from "../cash/useCashRegisterStore";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { useSubmitOnce } from "../shell/useSubmitOnce";
import {
  Button,
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuTrigger,
  Field,
  FormDialog,
  FormMessage,
  Input,
  readNumberEntry,
  SearchableSelect,
  Textarea,
  useNumberEntryMessage,
} from "../ui";
import { transferProblem, type TransferDraft } from "./cashPage";
import { REGISTER_METHODS } from "../cash/registerMethods";

function Problem({ text }: { text: string | null }) {
  if (!text) return null;
  return (
    <p role="alert" className="flex items-center gap-2 text-sm text-destructive">
      <AlertCircle className="size-4" aria-hidden="true" />
      {text}
    </p>
  );
}

/**
 * An amount typed as text: a letter or a minus stays as typed with its message, where a number
 * field would drop it and quietly read "1o0" as 10.
 */
function Money({
  value,
  onChange,
  readOnly,
  name,
}: {
  value: string;
  onChange?: (v: string) => void;
  readOnly?: boolean;
  name: string;
}) {
  const explain = useNumberEntryMessage();
  const { symbol } = useCurrency();
  const reading = value.trim() === "" ? null : readNumberEntry(value, { decimals: 2 });
  const message = explain(reading);
  return (
    <div className="flex flex-col gap-1">
      <div className="flex items-center gap-2" dir="ltr">
        <span className="text-muted-foreground">{symbol}</span>
        <Input
          name={name}
          inputMode="decimal"
          autoComplete="off"
          placeholder="0.00"
          value={value}
          readOnly={readOnly}
          aria-invalid={message ? true : undefined}
          autoFocus={name === "cash-out-amount"}
          onChange={(e) => onChange?.(e.target.value)}
        />
      </div>
      {message ? <FormMessage className="text-xs">{message}</FormMessage> : null}
    </div>
  );
}

// The stored category codes stay the French words the records have always held.
const CATEGORIES = [
  ["vente", "cash.out_dialog.cat_sale", "Sale"],
  ["achat", "cash.out_dialog.cat_purchase", "Purchase"],
  ["frais", "cash.out_dialog.cat_overheads", "Overheads"],
  ["salaire", "cash.out_dialog.cat_salary", "Salary"],
  ["autre", "cash.out_dialog.cat_other", "Other"],
] as const;

/** The cash-out dialog. */
export function CashOutDialog({
  open,
  onOpenChange,
  onSubmit,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onSubmit: (entry: { amount: number; description: string; category: string }) => Promise<boolean>;
}) {
  const { t } = useTranslation();
  const [amount, setAmount] = useState("");
  const [category, setCategory] = useState("");
  const [remark, setRemark] = useState("");
  const [problem, setProblem] = useState<string | null>(null);
  const once = useSubmitOnce();
  const close = (next: boolean) => {
    if (!next) setProblem(null);
    onOpenChange(next);
  };
  const submit = () =>
    once.run(async () => {
      const reading = readNumberEntry(amount, { decimals: 2, positive: true });
      if (!amount.trim() || !remark.trim()) {
        setProblem(t("cash.out_dialog.required", "The amount and the description are required"));
        return;
      }
      if (!reading.ok) {
        setProblem(t("cash.out_dialog.amount_invalid", "The amount must be a number above 0"));
        return;
      }
      if (await onSubmit({ amount: reading.value, description: remark, category })) {
        setAmount("");
        setCategory("");
        setRemark("");
        close(false);
      }
    });
  return (
    <FormDialog
      open={open}
      onOpenChange={close}
      data-testid="cash-out-dialog"
      title={t("cash.out_dialog.title", "New Cash Out")}
      footer={
        <>
          <Button variant="outline" onClick={() => close(false)}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button onClick={submit} disabled={once.busy} data-testid="cash-out-confirm">
            {t("common.validate", "Validate")}
          </Button>
        </>
      }
    >
      <Field label={t("cash.out_dialog.amount", "Amount")}>
        <Money name="cash-out-amount" value={amount} onChange={setAmount} />
      </Field>
      <Field label={t("cash.out_dialog.category", "Category (Optional)")}>
        <SearchableSelect
          value={category}
          searchable={false}
          placeholder={t("cash.out_dialog.category_placeholder", "Select a category")}
          onValueChange={setCategory}
          options={CATEGORIES.map(([value, key, text]) => ({ value, label: t(key, text) }))}
        />
      </Field>
      <Field label={t("cash.out_dialog.remark", "Remark / Reason")}>
        <Textarea
          name="cash-out-remark"
          value={remark}
          placeholder={t("cash.out_dialog.remark_placeholder", "Description of the transaction...")}
          onChange={(e) => setRemark(e.target.value)}
        />
      </Field>
      <Problem text={problem} />
    </FormDialog>
  );
}

export interface RegisterDraft {
  id?: string;
  name: string;
  accept: string[];
  initialBalance: string;
}

export function RegisterDialog({
  draft,
  onChange,
  onClose,
  onSubmit,
}: {
  draft: RegisterDraft | null;
  onChange: (draft: RegisterDraft) => void;
  onClose: () => void;
  onSubmit: () => Promise<void> | void;
}) {
  const { t } = useTranslation();
  // One register per tap, however quickly a second follows the first.
  const once = useSubmitOnce();
  if (!draft) return null;
  const chosen = REGISTER_METHODS.filter(([id]) => draft.accept.includes(id)).map(([, key, text]) =>
    t(key, text),
  );
  return (
    <FormDialog
      onOpenChange={(open) => !open && onClose()}
      data-testid="register-dialog"
      title={
        draft.id
          ? t("register.edit_register", "Edit Register")
          : t("register.new_register", "New Register")
      }
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button
            onClick={() => void once.run(async () => void (await onSubmit()))}
            disabled={once.busy}
            data-testid="register-save"
          >
            {draft.id ? t("common.save", "Save") : t("common.create", "Create")}
          </Button>
        </>
      }
    >
      <Field label={t("register.name", "Name")}>
        <Input
          name="register-name"
          value={draft.name}
          placeholder={t("register.name_placeholder", "Cash Register Name")}
          onChange={(e) => onChange({ ...draft, name: e.target.value })}
        />
      </Field>
      <Field label={t("register.accepted_methods", "Accepted Methods")}>
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="outline" className="justify-between">
              {chosen.length
                ? chosen.join(", ")
                : t("common.no_payment_methods_selected", "No payment methods selected")}
              <ChevronDown className="size-4" aria-hidden="true" />
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent>
            {REGISTER_METHODS.map(([id, key, text]) => (
              <DropdownMenuCheckboxItem
                key={id}
                checked={draft.accept.includes(id)}
                onSelect={(e) => e.preventDefault()}
                onCheckedChange={(on) =>
                  onChange({
                    ...draft,
                    accept: on ? [...draft.accept, id] : draft.accept.filter((m) => m !== id),
                  })
                }
              >
                {t(key, text)}
              </DropdownMenuCheckboxItem>
            ))}
          </DropdownMenuContent>
        </DropdownMenu>
      </Field>
      <Field
        label={t("register.initial_balance", "Initial Balance")}
        hint={
          draft.id
            ? t(
                "register.initial_balance_warning",
                "Warning: Modifying the initial balance will affect the current balance.",
              )
            : undefined
        }
      >
        <Money
          name="register-balance"
          value={draft.initialBalance}
          readOnly={!!draft.id}
          onChange={(initialBalance) => onChange({ ...draft, initialBalance })}
        />
      </Field>
    </FormDialog>
  );
}

export function TransferDialog({
  draft,
  editing,
  onChange,
  onClose,
  onSubmit,
  registers,
}: {
  draft: TransferDraft | null;
  editing: boolean;
  onChange: (draft: TransferDraft) => void;
  onClose: () => void;
  onSubmit: () => Promise<unknown> | void;
  registers: readonly CashRegister[];
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const [problem, setProblem] = useState<string | null>(null);
  const once = useSubmitOnce();
  if (!draft) return null;
  const active = registers.filter((r) => r.status === "active");
  const option = (r: CashRegister) => ({
    value: r.id,
    label: `${r.name} (${fmt(r.currentBalance)})`,
  });
  const source = registers.find((r) => r.id === draft.fromRegisterId);
  const submit = () =>
    once.run(async () => {
      const found = transferProblem(draft);
      setProblem(found ? t(found[0], found[1]) : null);
      if (!found) await onSubmit();
    });
  return (
    <FormDialog
      onOpenChange={(open) => !open && onClose()}
      data-testid="transfer-dialog"
      title={
        editing
          ? t("register.edit_transfer", "Edit Transfer")
          : t("register.transfer_between_registers", "Transfer between Registers")
      }
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button onClick={submit} disabled={once.busy} data-testid="transfer-confirm">
            {editing
              ? t("register.save_changes", "Save Changes")
              : t("register.confirm_transfer", "Confirm Transfer")}
          </Button>
        </>
      }
    >
      <Field label={t("register.from_register", "From Register")}>
        <SearchableSelect
          ariaLabel={t("register.from_register", "From Register")}
          value={draft.fromRegisterId}
          disabled={editing}
          placeholder={t("register.select_source", "Select source register")}
          options={active.map(option)}
          onValueChange={(fromRegisterId) => onChange({ ...draft, fromRegisterId })}
        />
      </Field>
      <Field label={t("register.to_register", "To Register")}>
        <SearchableSelect
          ariaLabel={t("register.to_register", "To Register")}
          value={draft.toRegisterId}
          disabled={editing}
          placeholder={t("register.select_destination", "Select destination register")}
          options={active.filter((r) => r.id !== draft.fromRegisterId).map(option)}
          onValueChange={(toRegisterId) => onChange({ ...draft, toRegisterId })}
        />
      </Field>
      <Field
        label={t("register.amount", "Amount")}
        hint={
          source
            ? `${t("register.available_balance", "Available balance")}: ${fmt(source.currentBalance)}`
            : undefined
        }
      >
        <Money
          name="transfer-amount"
          value={draft.amount}
          onChange={(amount) => onChange({ ...draft, amount })}
        />
      </Field>
      <Field label={t("register.description", "Description")}>
        <Textarea
          name="transfer-description"
          value={draft.description}
          placeholder={t("register.transfer_reason_placeholder", "Transfer reason...")}
          onChange={(e) => onChange({ ...draft, description: e.target.value })}
        />
      </Field>
      <Problem text={problem} />
    </FormDialog>
  );
}
