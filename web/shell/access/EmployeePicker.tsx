import { ChevronDown } from "lucide-react";
import { useState } from "react";
import {
  cn,
  controlFrame,
  controlHeights,
  Input,
  Popover,
  PopoverContent,
  PopoverTrigger,
  Spinner,
} from "../../ui";
import { pb } from "../pb";
import { useTranslation } from "../../i18n/translation";
import type { StaffUser } from "./usersApi";

type Entry = Pick<StaffUser, "id" | "name" | "role" | "avatar">;

// `access-avatar` marks the picture for the real-app smoke run, which reads the name beside it.
const avatarFrame = "access-avatar size-7 shrink-0 rounded-full";

function Avatar({ user }: { user: Entry }) {
  if (user.avatar)
    return (
      <img
        className={cn(avatarFrame, "object-cover")}
        alt=""
        src={`${pb.baseURL}/api/files/users/${user.id}/${user.avatar}`}
      />
    );
  return (
    <span
      className={cn(
        avatarFrame,
        "inline-flex items-center justify-center bg-brand text-xs font-semibold text-brand-foreground",
      )}
    >
      {user.name.charAt(0).toUpperCase()}
    </span>
  );
}

/** The list of staff to sign in as; searched by name without regard to case. */
export function EmployeePicker({
  users,
  value,
  onChange,
  loading = false,
  showRole = true,
  id,
  "aria-invalid": invalid,
  "aria-describedby": describedBy,
}: {
  users: readonly Entry[];
  value: string;
  onChange: (name: string) => void;
  loading?: boolean;
  showRole?: boolean;
  id?: string;
  "aria-invalid"?: boolean;
  "aria-describedby"?: string;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const needle = search.toLowerCase();
  const shown = users.filter((u) => u.name.toLowerCase().includes(needle));
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <button
          type="button"
          id={id}
          aria-haspopup="listbox"
          aria-invalid={invalid}
          aria-describedby={describedBy}
          className={cn(
            controlFrame,
            controlHeights.md,
            "flex items-center justify-between gap-2 text-start",
          )}
        >
          <span className={cn("truncate", !value && "text-muted-foreground")}>
            {value || t("home.username_placeholder", "Select employee")}
          </span>
          {loading ? (
            <Spinner size="sm" className="text-muted-foreground" />
          ) : (
            <ChevronDown className="size-4 shrink-0 opacity-60" aria-hidden="true" />
          )}
        </button>
      </PopoverTrigger>
      <PopoverContent style={{ width: "max(16rem, var(--radix-popover-trigger-width))" }}>
        <Input
          autoFocus
          size="sm"
          value={search}
          placeholder={t("home.search_employees", "Search employees...")}
          onChange={(e) => setSearch(e.target.value)}
        />
        {shown.length === 0 ? (
          <p className="p-3 text-center text-sm text-muted-foreground">
            {t("home.no_employees_found", "No employees found.")}
          </p>
        ) : (
          <ul role="listbox" className="mt-1 max-h-64 overflow-y-auto">
            {shown.map((u) => (
              <li key={u.id} role="option" aria-selected={u.name === value}>
                <button
                  type="button"
                  className={cn(
                    "flex w-full items-center gap-2 rounded-md p-2 text-start text-sm outline-none hover:bg-accent focus-visible:bg-accent",
                    u.name === value && "bg-accent font-medium",
                  )}
                  onClick={() => {
                    onChange(u.name);
                    setOpen(false);
                    setSearch("");
                  }}
                >
                  <Avatar user={u} />
                  <span className="truncate">{u.name}</span>
                  {showRole ? (
                    <small className="ms-auto text-xs text-muted-foreground">{u.role}</small>
                  ) : null}
                </button>
              </li>
            ))}
          </ul>
        )}
      </PopoverContent>
    </Popover>
  );
}
