import { useEffect } from "react";
import { useTranslation } from "../i18n/translation";
import { Select } from "../ui";

/** The registers that take the method; the choice moves to the first of them when it is not one. */
export function RegisterSelect({
  registers,
  method,
  value,
  onChange,
}: {
  registers: readonly { id: string; name: string; accept: string[] }[];
  method: string;
  value: string;
  onChange: (registerId: string) => void;
}) {
  const { t } = useTranslation();
  const offered = registers.filter((r) => r.accept.includes(method));
  const fallback = offered[0]?.id ?? "";
  const chosen = offered.some((r) => r.id === value);
  useEffect(() => {
    if (!chosen && value !== fallback) onChange(fallback);
  }, [chosen, value, fallback, onChange]);
  return (
    <Select
      value={value || undefined}
      onValueChange={onChange}
      placeholder={
        offered.length
          ? undefined
          : t("inventory.recv.no_register", "No register accepts this method")
      }
      options={offered.map((r) => ({ value: r.id, label: r.name }))}
    />
  );
}
