import { LogOut } from "lucide-react";
import { useNavigate } from "react-router";
import { Button, Tooltip } from "../../ui";
import { useUserStore } from "../access/userStore";
import { useTranslation } from "../../i18n/translation";

/**
 * The red log-out button of the header and the More menu. `compact` hides the label below
 * 640 px (the hint and the accessible name keep it).
 */
export function SignOutButton({
  label,
  onClick,
  compact = false,
}: {
  label: string;
  onClick: () => void;
  compact?: boolean;
}) {
  const button = (
    <Button
      variant="ghost"
      size="sm"
      aria-label={compact ? label : undefined}
      className="px-2.5 text-destructive hover:bg-destructive-soft hover:text-destructive"
      onClick={onClick}
    >
      <LogOut className="size-4 rtl:-scale-x-100" aria-hidden="true" />
      <span className={compact ? "hidden sm:inline" : undefined}>{label}</span>
    </Button>
  );
  return compact ? (
    <Tooltip content={label} side="bottom" className="sm:hidden">
      {button}
    </Tooltip>
  ) : (
    button
  );
}

/** The header's compact log-out: signs the member out and returns to the sign-in screen. */
export function HeaderSignOut() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const logout = useUserStore((s) => s.logout);
  return (
    <SignOutButton
      compact
      label={t("header.logout", "Log Out")}
      onClick={() => {
        logout();
        navigate("/");
      }}
    />
  );
}
