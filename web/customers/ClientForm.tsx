import { format } from "date-fns";
import { Crown, X } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { useTranslation } from "../i18n/translation";
import { useIsMobile } from "../shell/header/useIsMobile";
import {
  Badge,
  Button,
  DatePicker,
  Field,
  Input,
  Label,
  NumberInput,
  RadioCards,
  Select,
  Switch,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
  Textarea,
} from "../ui";
import {
  savedClient,
  startValues,
  holdsRefusedEntry,
  validateClient,
  withTag,
  type ClientFormErrors,
  type ClientFormValues,
} from "./clientForm";
import type { CustomerAddress } from "./customersApi";
import type { Customer } from "./useCustomerStore";

export interface ClientFormProps {
  initialData?: Customer | null;
  onSave: (customer: ClientFormValues & { id: string }) => void;
  onCancel: () => void;
  onDelete?: (id: string) => void;
}

const FOCUS_DELAY_MS = 120;

export function ClientForm({ initialData, onSave, onCancel, onDelete }: ClientFormProps) {
  const { t } = useTranslation();
  const mobile = useIsMobile();
  const [values, setValues] = useState<ClientFormValues>(() => startValues(initialData));
  const [errors, setErrors] = useState<ClientFormErrors>({});
  const [preview, setPreview] = useState<string | null>(
    typeof initialData?.avatar === "string" ? initialData.avatar : null,
  );
  const [tagText, setTagText] = useState("");
  const nameRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const timer = setTimeout(() => nameRef.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);

  const set = <K extends keyof ClientFormValues>(field: K, value: ClientFormValues[K]) => {
    setValues((v) => ({ ...v, [field]: value }));
    if (field in errors) setErrors((e) => ({ ...e, [field]: undefined }));
  };
  const setAddress = (field: keyof CustomerAddress, value: string) =>
    setValues((v) => ({ ...v, address: { ...v.address, [field]: value } }));

  const refused = holdsRefusedEntry(values);
  const save = () => {
    if (refused) return;
    const found = validateClient(values, t);
    setErrors(found);
    if (Object.values(found).some(Boolean)) return;
    onSave(savedClient(values));
  };
  const onFormKey = (e: KeyboardEvent) => {
    if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      save();
    }
  };
  const saveOnEnter = (e: KeyboardEvent) => {
    if (e.key === "Enter" && !e.ctrlKey && !e.metaKey) {
      e.preventDefault();
      save();
    }
  };
  const pickPhoto = (file: File | undefined) => {
    if (!file) return;
    set("avatar", file);
    const reader = new FileReader();
    reader.onload = () => setPreview(typeof reader.result === "string" ? reader.result : null);
    reader.readAsDataURL(file);
  };

  const text = (field: keyof ClientFormValues) => String(values[field] ?? "");
  const birth = values.birthDate ? new Date(values.birthDate) : undefined;

  return (
    <form
      className="flex flex-col gap-4"
      onKeyDown={onFormKey}
      onSubmit={(e) => {
        e.preventDefault();
        save();
      }}
      noValidate
    >
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h2 className="text-lg font-semibold">
            {initialData ? t("edit_client", "Edit Client") : t("new_client", "New Client")}
          </h2>
          <p className="text-sm text-muted-foreground">
            {initialData
              ? `ID: ${initialData.id}`
              : t("create_client_desc", "Create a new customer profile")}
          </p>
        </div>
        <div className="flex gap-2">
          <Button type="button" variant="outline" onClick={onCancel}>
            {t("cancel", "Cancel")}
          </Button>
          <Button type="submit" disabled={refused} data-testid="client-save">
            {mobile ? t("common.save", "Save") : t("client_form_save", "Save Client")}
            <kbd className="ms-2 hidden text-xs opacity-70 sm:inline">⌘↵</kbd>
          </Button>
        </div>
      </div>

      <Tabs defaultValue="general">
        <TabsList>
          <TabsTrigger value="general">{t("customer.tab_general", "General")}</TabsTrigger>
          <TabsTrigger value="address">{t("customer.tab_address", "Address")}</TabsTrigger>
          <TabsTrigger value="payment">{t("customer.tab_payment", "Payment & Credit")}</TabsTrigger>
        </TabsList>

        <TabsContent value="general" className="flex flex-col gap-4 pt-4">
          <div className="flex flex-col gap-1.5">
            <Label>{t("customer.category", "Client Category")}</Label>
            <RadioCards
              value={values.type ?? "regular"}
              onValueChange={(type) => set("type", type)}
              options={[
                {
                  value: "regular",
                  label: t("customer.regular", "Regular"),
                  description: "Standard",
                },
                {
                  value: "corporate",
                  label: t("customer.corporate", "Corporate"),
                  description: "Business",
                },
                { value: "vip", label: t("customer.vip", "VIP"), description: "Premium" },
              ]}
            />
          </div>
          <div className="flex items-center gap-3">
            <div className="flex size-16 items-center justify-center overflow-hidden rounded-full bg-muted">
              {preview ? <img src={preview} alt="" className="size-full object-cover" /> : null}
            </div>
            <label className="cursor-pointer text-sm font-medium text-primary">
              {t("upload_avatar", "Upload Photo")}
              <input
                type="file"
                accept="image/*"
                className="sr-only"
                onChange={(e) => pickPhoto(e.target.files?.[0])}
              />
            </label>
            {preview ? (
              <Button
                type="button"
                variant="ghost"
                size="sm"
                onClick={() => {
                  set("avatar", null);
                  setPreview(null);
                }}
              >
                {t("remove_avatar", "Remove Photo")}
              </Button>
            ) : null}
          </div>
          <Grid>
            <Field label={t("full_name", "Full Name")} required error={errors.name}>
              <Input
                ref={nameRef}
                value={text("name")}
                placeholder="Jane Doe"
                onChange={(e) => set("name", e.target.value)}
                onKeyDown={saveOnEnter}
              />
            </Field>
            <Field label={t("phone_number", "Phone Number")} required error={errors.phone}>
              <Input
                value={text("phone")}
                placeholder="+1 555 0100"
                onChange={(e) => set("phone", e.target.value)}
                onKeyDown={saveOnEnter}
              />
            </Field>
            <Field label={t("customer.gender", "Gender")}>
              <Select
                value={values.gender || undefined}
                placeholder={t("select_gender", "Select gender")}
                onValueChange={(gender) => set("gender", gender)}
                options={[
                  { value: "male", label: t("customer.male", "Male") },
                  { value: "female", label: t("customer.female", "Female") },
                ]}
              />
            </Field>
            <Field label={t("customer.birthdate", "Birthdate")}>
              <DatePicker
                value={birth && !Number.isNaN(birth.getTime()) ? birth : undefined}
                placeholder={birth ? format(birth, "MMMM d") : t("select_birthdate", "Pick a date")}
                onChange={(date) => set("birthDate", date ? date.toISOString() : "")}
              />
            </Field>
            <Field label={t("customer.default_discount", "Default Discount (%)")}>
              <NumberInput
                value={values.defaultDiscount ?? null}
                decimals={2}
                placeholder="0.00"
                onValueChange={(n, refused) => set("defaultDiscount", refused ? NaN : (n ?? 0))}
              />
            </Field>
          </Grid>
          {values.type === "corporate" ? (
            <Section title={t("customer.tax_info", "Tax Information")}>
              <Grid>
                <Field label={t("customer.business_name", "Business Name")}>
                  <Input
                    value={text("companyName")}
                    placeholder="Company Ltd."
                    onChange={(e) => set("companyName", e.target.value)}
                  />
                </Field>
                {(["rc", "nif", "nis", "art"] as const).map((field) => (
                  <Field key={field} label={t(`customer.${field}`, field.toUpperCase())}>
                    <Input
                      value={text(field)}
                      placeholder={field === "rc" ? "Register Number" : undefined}
                      onChange={(e) => set(field, e.target.value)}
                    />
                  </Field>
                ))}
              </Grid>
            </Section>
          ) : null}
          {values.type === "vip" ? (
            <Section
              title={
                <>
                  <Crown className="size-4" aria-hidden="true" /> VIP Privileges
                </>
              }
            >
              <Switch
                checked={values.priority === true}
                onCheckedChange={(on) => set("priority", on)}
                label={t("customer.priority", "Priority")}
              />
              <p className="text-sm text-muted-foreground">
                * {t("customer.priority_desc", "High priority client")}
              </p>
            </Section>
          ) : null}
          <Field label={t("client_notes", "Internal Notes")}>
            <Textarea
              value={text("notes")}
              placeholder={t("client_notes_placeholder", "Add private notes about this client...")}
              onChange={(e) => set("notes", e.target.value)}
            />
          </Field>
          <div className="flex flex-col gap-1.5">
            <Label>{t("tags", "Classification Tags")}</Label>
            <div className="flex flex-wrap gap-1">
              {(values.tags ?? []).length === 0 ? (
                <span className="text-sm text-muted-foreground">None defined</span>
              ) : (
                (values.tags ?? []).map((tag) => (
                  <Badge key={tag} variant="secondary" className="gap-1">
                    {tag}
                    <button
                      type="button"
                      aria-label={`${t("common.delete", "Delete")} ${tag}`}
                      onClick={() =>
                        set(
                          "tags",
                          (values.tags ?? []).filter((x) => x !== tag),
                        )
                      }
                    >
                      <X className="size-3" aria-hidden="true" />
                    </button>
                  </Badge>
                ))
              )}
            </div>
            <Input
              value={tagText}
              placeholder="Add tag and press Enter"
              onChange={(e) => setTagText(e.target.value)}
              onKeyDown={(e) => {
                if (e.key !== "Enter" || e.ctrlKey || e.metaKey) return;
                e.preventDefault();
                set("tags", withTag(values.tags ?? [], tagText));
                setTagText("");
              }}
            />
          </div>
        </TabsContent>

        <TabsContent value="address" className="pt-4">
          <Grid>
            <AddressField
              label="Street Address"
              placeholder="12 Market Street"
              value={values.address?.street}
              onChange={(v) => setAddress("street", v)}
            />
            <AddressField
              label="City"
              value={values.address?.city}
              onChange={(v) => setAddress("city", v)}
            />
            <AddressField
              label="State / Province"
              value={values.address?.state}
              onChange={(v) => setAddress("state", v)}
            />
            <AddressField
              label="Postal Code"
              value={values.address?.postalCode}
              onChange={(v) => setAddress("postalCode", v)}
            />
            <AddressField
              label="Country"
              value={values.address?.country}
              onChange={(v) => setAddress("country", v)}
            />
            <AddressField
              label="Address Notes"
              placeholder="Building B, Floor 2, Apartment 4..."
              value={values.address?.notes}
              onChange={(v) => setAddress("notes", v)}
            />
          </Grid>
        </TabsContent>

        <TabsContent value="payment" className="flex flex-col gap-4 pt-4">
          <Switch
            checked={values.enableCredit === true}
            onCheckedChange={(on) => set("enableCredit", on)}
            label="Enable Credit Account"
          />
          <p className="text-sm text-muted-foreground">Allow this client to purchase on credit</p>
          {values.enableCredit ? (
            <>
              <Section title="Credit Limit Status">
                <Switch
                  checked={values.isUnlimitedCredit === true}
                  onCheckedChange={(on) => set("isUnlimitedCredit", on)}
                  label="Unlimited"
                />
                {!values.isUnlimitedCredit ? (
                  <Field label="Limit Amount" error={errors.creditLimit}>
                    <NumberInput
                      value={values.creditLimit ?? null}
                      decimals={2}
                      placeholder="0.00"
                      onValueChange={(n, refused) => set("creditLimit", refused ? NaN : (n ?? 0))}
                    />
                  </Field>
                ) : null}
              </Section>
              <Section title="Repayment Terms">
                <Grid>
                  <Field label="Payment Due (Days)">
                    <NumberInput
                      value={values.paymentDueDays ?? null}
                      decimals={0}
                      placeholder="30"
                      onValueChange={(n, refused) =>
                        set("paymentDueDays", refused ? NaN : (n ?? undefined))
                      }
                    />
                  </Field>
                  <Field label="Grace Period (Days)">
                    <NumberInput
                      value={values.gracePeriodDays ?? null}
                      decimals={0}
                      placeholder="7"
                      onValueChange={(n, refused) =>
                        set("gracePeriodDays", refused ? NaN : (n ?? undefined))
                      }
                    />
                  </Field>
                </Grid>
              </Section>
              {!values.isUnlimitedCredit ? (
                <div>
                  <Switch
                    checked={values.autoBlockOnLimit === true}
                    onCheckedChange={(on) => set("autoBlockOnLimit", on)}
                    label="Strict Credit Enforcement"
                  />
                  <p className="text-sm text-muted-foreground">
                    Blocking processing once limit is exceeded
                  </p>
                </div>
              ) : null}
            </>
          ) : null}
        </TabsContent>
      </Tabs>

      {initialData && onDelete ? (
        <Button
          type="button"
          variant="destructive"
          onClick={() => {
            if (
              window.confirm(
                t("delete_client_confirm", "Delete this client? This cannot be undone."),
              )
            )
              onDelete(initialData.id);
          }}
        >
          {t("delete_client_record", "Delete Client Record")}
        </Button>
      ) : null}
    </form>
  );
}

function Grid({ children }: { children: ReactNode }) {
  return <div className="grid gap-4 sm:grid-cols-2">{children}</div>;
}

function Section({ title, children }: { title: ReactNode; children: ReactNode }) {
  return (
    <fieldset className="flex flex-col gap-3 rounded-lg border p-4">
      <legend className="flex items-center gap-1 px-1 text-sm font-semibold">{title}</legend>
      {children}
    </fieldset>
  );
}

function AddressField(props: {
  label: string;
  value?: string;
  placeholder?: string;
  onChange: (value: string) => void;
}) {
  return (
    <Field label={props.label}>
      <Input
        value={props.value ?? ""}
        placeholder={props.placeholder}
        onChange={(e) => props.onChange(e.target.value)}
      />
    </Field>
  );
}
