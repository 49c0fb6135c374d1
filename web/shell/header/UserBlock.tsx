import { LogIn } from "lucide-react";
import { useNavigate } from "react-router";
import { Button } from "../../ui";
import { useUserStore } from "../access/userStore";
import { useTranslation } from "../../i18n/translation";
import { HeaderSignOut } from "./SignOutButton";

function capitalised(text: string): string {
  return text ? text.charAt(0).toUpperCase() + text.slice(1) : text;
}

/** The signed-in member (name, role, avatar) with the log-out, or a log-in without one. */
export function UserBlock() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const currentUser = useUserStore((s) => s.currentUser);
  if (!currentUser) {
    return (
      <Button variant="ghost" size="sm" className="px-2.5" onClick={() => navigate("/")}>
        <LogIn className="size-4 rtl:-scale-x-100" aria-hidden="true" />
        <span>{t("header.login", "Log In")}</span>
      </Button>
    );
  }
  return (
    <div className="flex items-center gap-2">
      <div className="hidden flex-col leading-tight sm:flex">
        <span className="max-w-[120px] truncate text-sm font-semibold">{currentUser.name}</span>
        <span className="text-xs text-muted-foreground">
          {t(`staff.role_name_${currentUser.role}`, capitalised(currentUser.role))}
        </span>
      </div>
      <span
        className="inline-flex size-8 shrink-0 items-center justify-center rounded-full bg-primary text-sm font-semibold text-primary-foreground"
        aria-hidden="true"
      >
        {(currentUser.name.charAt(0) || "U").toUpperCase()}
      </span>
      <HeaderSignOut />
    </div>
  );
}
