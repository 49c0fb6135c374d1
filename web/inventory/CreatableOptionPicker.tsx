import { Check, Plus } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "../i18n/translation";
import { Button, Input, Popover, PopoverContent, PopoverTrigger } from "../ui";

/** A list with a search field that can also add the searched text as a new value. */
export function CreatableOptionPicker({
  value,
  options,
  onChange,
  placeholder,
  searchPlaceholder,
  id,
}: {
  value: string;
  options: readonly string[];
  onChange: (value: string) => void;
  placeholder: string;
  searchPlaceholder: string;
  id?: string;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const query = search.trim().toLowerCase();
  const shown = options.filter((o) => o.toLowerCase().includes(query));
  const creatable = query !== "" && !options.some((o) => o.toLowerCase() === query);
  const choose = (next: string) => {
    onChange(next);
    setOpen(false);
    setSearch("");
  };
  return (
    <Popover
      open={open}
      onOpenChange={(next) => {
        setOpen(next);
        if (!next) setSearch("");
      }}
    >
      <PopoverTrigger asChild>
        <Button id={id} variant="outline" className="justify-between font-normal">
          {value || <span className="text-muted-foreground">{placeholder}</span>}
          <Plus className="size-4" aria-hidden="true" />
        </Button>
      </PopoverTrigger>
      <PopoverContent className="flex w-64 flex-col gap-1 p-2">
        <Input
          autoFocus
          value={search}
          placeholder={searchPlaceholder}
          onChange={(e) => setSearch(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && creatable) choose(search.trim());
          }}
        />
        <div className="max-h-56 overflow-auto" role="listbox">
          {shown.map((o) => (
            <button
              key={o}
              type="button"
              role="option"
              aria-selected={o === value}
              className="flex w-full items-center gap-2 rounded px-2 py-1 text-start hover:bg-muted"
              onClick={() => choose(o)}
            >
              <Check className={o === value ? "size-4" : "invisible size-4"} aria-hidden="true" />
              {o}
            </button>
          ))}
          {creatable ? (
            <button
              type="button"
              className="w-full rounded px-2 py-1 text-start hover:bg-muted"
              onClick={() => choose(search.trim())}
            >
              {t("inventory.ing.create", "Create")} “{search.trim()}”
            </button>
          ) : null}
          {!shown.length && !creatable ? (
            <p className="px-2 py-1 text-sm text-muted-foreground">
              {t("inventory.ing.no_results", "No matches — type to add a new one.")}
            </p>
          ) : null}
        </div>
      </PopoverContent>
    </Popover>
  );
}
