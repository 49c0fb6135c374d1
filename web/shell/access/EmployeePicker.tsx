import * as Popover from "@radix-ui/react-popover";
import { ChevronDown, Loader2 } from "lucide-react";
import { useState } from "react";
import { pb } from "../pb";
import { useTranslation } from "../i18n";
import type { StaffUser } from "./usersApi";

type Entry = Pick<StaffUser, "id" | "name" | "role" | "avatar">;

function Avatar({ user }: { user: Entry }) {
  if (user.avatar)
    return (
      <img
        className="access-avatar"
        alt=""
        src={`${pb.baseURL}/api/files/users/${user.id}/${user.avatar}`}
      />
    );
  return (
    <span className="access-avatar access-avatar-letter">{user.name.charAt(0).toUpperCase()}</span>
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
}: {
  users: readonly Entry[];
  value: string;
  onChange: (name: string) => void;
  loading?: boolean;
  showRole?: boolean;
  id?: string;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const needle = search.toLowerCase();
  const shown = users.filter((u) => u.name.toLowerCase().includes(needle));
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger asChild>
        <button type="button" id={id} className="access-picker" aria-haspopup="listbox">
          <span className={value ? "" : "access-muted"}>
            {value || t("home.username_placeholder", "Select employee")}
          </span>
          {loading ? (
            <Loader2 className="access-spin" aria-hidden="true" />
          ) : (
            <ChevronDown aria-hidden="true" />
          )}
        </button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content className="access-picker-list" align="start">
          <input
            autoFocus
            className="access-input"
            value={search}
            placeholder={t("home.search_employees", "Search employees...")}
            onChange={(e) => setSearch(e.target.value)}
          />
          {shown.length === 0 ? (
            <p className="access-muted">{t("home.no_employees_found", "No employees found.")}</p>
          ) : (
            <ul role="listbox">
              {shown.map((u) => (
                <li key={u.id} role="option" aria-selected={u.name === value}>
                  <button
                    type="button"
                    className={
                      u.name === value ? "access-option access-option-chosen" : "access-option"
                    }
                    onClick={() => {
                      onChange(u.name);
                      setOpen(false);
                      setSearch("");
                    }}
                  >
                    <Avatar user={u} />
                    <span>{u.name}</span>
                    {showRole ? <small>{u.role}</small> : null}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
