import { recordDate } from "../shell/recordFields";
import { format } from "date-fns";
import { useState } from "react";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import type { DateRange } from "../format/dateRanges";
import {
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  DateRangePicker,
  Field,
  Input,
  parseNumberText,
  SearchableSelect,
  Select,
  TitledCard,
} from "../ui";
import { InventoryShell, RightGate } from "./InventoryShell";
import { rangeBounds, showError } from "./pageParts";
import { useInventoryStore } from "./useInventoryStore";

export const WASTE_REASONS = [
  ["expired", "Expired"],
  ["damaged", "Damaged"],
  ["spoiled", "Spoiled"],
  ["prep_error", "Prep Error"],
  ["other", "Other"],
] as const;

export default function WastePage() {
  return (
    <InventoryShell>
      <RightGate right="inventory.waste.manage">
        <Waste />
      </RightGate>
    </InventoryShell>
  );
}

function Waste() {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { ingredients, movements, range } = useInventoryStore();
  const [ingredientId, setIngredientId] = useState("");
  const [qty, setQty] = useState("");
  const [reason, setReason] = useState("expired");
  const [note, setNote] = useState("");
  const [saving, setSaving] = useState(false);
  const amount = parseNumberText(qty) ?? 0;
  const names = new Map(ingredients.map((i) => [i.id, i]));
  const record = async () => {
    if (!ingredientId || !(amount > 0) || saving) return;
    setSaving(true);
    try {
      await useInventoryStore
        .getState()
        .recordWaste(ingredientId, amount, reason, note.trim() || undefined);
      toast({ title: t("inventory.waste.success", "Waste recorded.") });
      setQty("");
      setNote("");
    } catch (error) {
      showError(t, error);
    } finally {
      setSaving(false);
    }
  };
  const pick = (r: DateRange | undefined) => {
    const bounds = rangeBounds(r);
    if (bounds) void useInventoryStore.getState().setRange(bounds.from, bounds.to);
  };
  return (
    <div className="grid gap-4 lg:grid-cols-2" data-testid="waste-page">
      <TitledCard
        title={t("inventory.waste.page_title", "Waste")}
        description={t("inventory.waste.desc", "Record expired, damaged or discarded ingredients.")}
        contentClassName="flex flex-col gap-3"
      >
        <Field label={t("inventory.waste.ingredient", "Ingredient")}>
          <SearchableSelect
            id="waste-ingredient"
            value={ingredientId}
            onValueChange={setIngredientId}
            placeholder={t("inventory.recv.select_ingredient", "Select ingredient")}
            options={ingredients.map((i) => ({
              value: i.id,
              label: `${i.name}${i.unit ? ` (${i.unit})` : ""} · ${i.stock}`,
            }))}
          />
        </Field>
        <Field label={t("inventory.waste.qty", "Quantity")}>
          <Input
            data-testid="waste-qty"
            inputMode="decimal"
            placeholder="0"
            value={qty}
            onChange={(e) => setQty(e.target.value)}
          />
        </Field>
        <Field label={t("inventory.waste.reason", "Reason")}>
          <Select
            value={reason}
            onValueChange={setReason}
            options={WASTE_REASONS.map(([code, label]) => ({
              value: code,
              label: t(`inventory.waste.reason.${code}`, label),
            }))}
          />
        </Field>
        <Field label={t("inventory.waste.note", "Note")}>
          <Input value={note} onChange={(e) => setNote(e.target.value)} />
        </Field>
        <Button
          data-testid="waste-record"
          loading={saving}
          disabled={!ingredientId || !(amount > 0)}
          onClick={() => void record()}
        >
          {t("inventory.waste.record", "Record Waste")}
        </Button>
      </TitledCard>
      <Card>
        <CardHeader className="flex-row items-center justify-between">
          <CardTitle>{t("inventory.waste.history", "Waste History")}</CardTitle>
          <DateRangePicker
            value={{ from: new Date(range.from), to: new Date(range.to) }}
            onChange={pick}
          />
        </CardHeader>
        <CardContent className="flex flex-col gap-2" data-testid="waste-history">
          {(() => {
            const rows = movements.filter((m) => m.type === "waste").slice(0, 40);
            if (!rows.length)
              return (
                <p className="text-muted-foreground">
                  {t("inventory.waste.empty", "No waste recorded yet.")}
                </p>
              );
            return rows.map((m) => {
              const ing = names.get(m.ingredientId);
              const when = m.created ? ` · ${format(recordDate(m.created)!, "MMM d, HH:mm")}` : "";
              return (
                <div key={m.id} className="flex justify-between text-sm">
                  <div>
                    <p className="font-medium">{ing?.name ?? "—"}</p>
                    <p className="text-muted-foreground">
                      {t(`inventory.waste.reason.${m.reason}`, m.reason) + when}
                    </p>
                  </div>
                  <div className="text-end">
                    <p>
                      -{m.qty} {ing?.unit}
                    </p>
                    {m.value ? <p className="text-muted-foreground">{fmt(m.value)}</p> : null}
                  </div>
                </div>
              );
            });
          })()}
        </CardContent>
      </Card>
    </div>
  );
}
