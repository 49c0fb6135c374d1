import {
  ArrowLeft,
  Eye,
  EyeOff,
  Home,
  Laptop,
  LogOut,
  MoreHorizontal,
  ShoppingBag,
  Table2,
  Tablet,
} from "lucide-react";
import { useState } from "react";
import { Link, useNavigate } from "react-router";
import type { CashSession } from "../cash/cashSessionsApi";
import { CashSessionDialog } from "../cash-management/shift/CashSessionDialog";
import { openShiftToClose } from "../cash-management/shift/openShiftToClose";
import { useUserStore } from "../shell/access/userStore";
import { useTranslation } from "../i18n/translation";
import {
  Button,
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  Field,
  Input,
  TitledCard,
} from "../ui";
import { AccountHeader, Avatar, BellBadge } from "./AccountHeader";
import {
  SAMPLE_DEVICES,
  SAMPLE_NOTIFICATIONS,
  SAMPLE_PHOTO,
  SAMPLE_RESTAURANT,
  menuIdentity,
  unreadCount,
} from "./sampleContent";

function PinField({ label, initial, masked }: { label: string; initial: string; masked: boolean }) {
  const [value, setValue] = useState(initial);
  const [hidden, setHidden] = useState(masked);
  return (
    <Field label={label}>
      <div className="flex gap-2">
        <Input
          type={hidden ? "password" : "text"}
          value={value}
          onChange={(e) => setValue(e.target.value)}
        />
        <Button
          variant="outline"
          size="icon"
          aria-label={label}
          onClick={() => setHidden((h) => !h)}
        >
          {hidden ? <Eye className="h-4 w-4" /> : <EyeOff className="h-4 w-4" />}
        </Button>
      </div>
    </Field>
  );
}

/** `/account-settings`: sample notifications, devices and PIN fields; only the user menu is real. */
export default function AccountSettingsPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const user = useUserStore((s) => s.currentUser);
  const logout = useUserStore((s) => s.logout);
  const [notifications, setNotifications] = useState(SAMPLE_NOTIFICATIONS);
  const who = menuIdentity(user);
  const photo = (user as { avatar?: string } | null)?.avatar || SAMPLE_PHOTO;
  const [ending, setEnding] = useState<CashSession | null>(null);
  const signOut = () => {
    logout();
    navigate("/");
  };
  const endShift = async () => {
    // Leaving the shift leaves the till to the next person: an open drawer shift the user may
    // close is counted and closed first, then sign out and the start page.
    const session = await openShiftToClose().catch((error) => {
      console.error("[Account] The open cash shift could not be read:", error);
      return null;
    });
    if (session) setEnding(session);
    else signOut();
  };

  return (
    <div className="flex min-h-screen flex-col bg-background pb-20">
      <AccountHeader
        brand={SAMPLE_RESTAURANT}
        searchPlaceholder={t("account.search_placeholder", "Search here")}
      >
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button
              variant="ghost"
              size="icon"
              aria-label={t("header.notifications", "Notifications")}
            >
              <BellBadge count={unreadCount(notifications)} />
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent className="w-80">
            <div className="flex items-center justify-between px-2 py-1.5">
              <span className="font-medium">{t("header.notifications", "Notifications")}</span>
              <button
                type="button"
                className="text-xs text-primary underline"
                onClick={() =>
                  setNotifications((list) => list.map((n) => ({ ...n, unread: false })))
                }
              >
                {t("header.mark_all_read", "Mark all as read")}
              </button>
            </div>
            {notifications.map((n) => (
              <div
                key={n.id}
                className="flex items-start gap-2 px-2 py-1.5 text-sm"
                data-testid="notification"
              >
                <div className="min-w-0 flex-1">
                  {t(n.titleKey, n.title)} <b>{n.highlight}</b>
                  <div className="text-xs text-muted-foreground">{n.time}</div>
                </div>
                {n.unread ? <span className="mt-1 h-2 w-2 rounded-full bg-destructive" /> : null}
              </div>
            ))}
          </DropdownMenuContent>
        </DropdownMenu>
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <button type="button" className="flex items-center gap-2" data-testid="user-menu">
              <Avatar src={photo} alt={who.initials} />
              <span className="text-start">
                <span className="block text-sm font-medium">{who.name}</span>
                <span className="block text-xs text-muted-foreground">{who.role}</span>
              </span>
            </button>
          </DropdownMenuTrigger>
          <DropdownMenuContent className="w-64">
            <div className="flex items-center gap-2 px-2 py-2">
              <span className="rounded-full bg-muted px-2 py-1 text-xs">{who.initials}</span>
              <span className="text-sm font-medium">{who.name}</span>
              <span className="text-xs text-muted-foreground">{who.role}</span>
            </div>
            <div className="grid grid-cols-2 gap-2 px-2 pb-2 text-center text-xs">
              <div className="rounded-md bg-muted p-2">
                {t("shift.clock_in", "Clock In")}
                <div className="font-semibold">08:24</div>
              </div>
              <div className="rounded-md bg-muted p-2">
                {t("shift.clock_out", "Clock Out")}
                <div className="font-semibold">-</div>
              </div>
            </div>
            <DropdownMenuItem onSelect={() => navigate("/profile")}>
              {t("nav.profile", "Profile")}
            </DropdownMenuItem>
            <DropdownMenuItem onSelect={() => navigate("/account-settings")}>
              {t("nav.account_settings", "Account Settings")}
            </DropdownMenuItem>
            <DropdownMenuItem destructive onSelect={() => void endShift()} data-testid="end-shift">
              {t("nav.end_shift", "End Shift")}
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </AccountHeader>
      {ending ? (
        <CashSessionDialog
          open
          onOpenChange={(next) => {
            if (!next) setEnding(null);
          }}
          registerId={ending.registerId}
          closeFirst
          onClosed={signOut}
        />
      ) : null}

      <div className="flex items-center gap-2 px-gutter py-4">
        <Link to="/dashboard" aria-label={t("common.back", "Back")}>
          <ArrowLeft className="h-5 w-5 rtl:rotate-180" />
        </Link>
        <h1 className="text-xl font-semibold">{t("account.title", "Account Settings")}</h1>
      </div>

      <div className="grid gap-4 px-gutter md:grid-cols-2">
        <Card>
          <CardHeader className="flex flex-row items-start justify-between gap-3">
            <div>
              <CardTitle>{t("account.linked_devices.title", "Linked Devices")}</CardTitle>
              <CardDescription>
                {t(
                  "account.linked_devices.description",
                  "all devices that currently logged in with your account",
                )}
              </CardDescription>
            </div>
            {/* Signing devices out is not offered yet: shown, not pretended. */}
            <Button variant="outline" size="sm" disabled>
              {t("account.linked_devices.logout_all", "Logout from All Devices")}
            </Button>
          </CardHeader>
          <CardContent className="divide-y">
            {SAMPLE_DEVICES.map((d) => (
              <div key={d.id} className="flex items-center gap-3 py-2">
                {d.kind === "tablet" ? (
                  <Tablet className="h-5 w-5" />
                ) : (
                  <Laptop className="h-5 w-5" />
                )}
                <div className="min-w-0 flex-1">
                  <div className="text-sm font-medium">{d.name}</div>
                  <div className="text-xs text-muted-foreground">
                    {d.place} · {d.date}
                  </div>
                </div>
                <Button variant="ghost" size="icon" disabled aria-label={d.name}>
                  <LogOut className="h-4 w-4" />
                </Button>
              </div>
            ))}
          </CardContent>
        </Card>
        <TitledCard
          title={t("account.pin.change_title", "Change PIN")}
          description={t(
            "account.pin.description",
            "This is your secret keyword that will be used to perform important actions and for start your shift work.",
          )}
          contentClassName="flex flex-col gap-3"
        >
          <PinField label={t("account.pin.current_label", "Current PIN")} initial="482913" masked />
          <PinField label={t("account.pin.new_label", "New PIN")} initial="730146" masked={false} />
          <PinField
            label={t("account.pin.confirm_label", "Confirm New PIN")}
            initial="482913"
            masked
          />
          <Button disabled>{t("account.pin.button", "Change PIN")}</Button>
        </TitledCard>
      </div>

      <nav className="fixed inset-x-0 bottom-0 flex items-center justify-around border-t bg-background py-2">
        <Link to="/dashboard" className="flex flex-col items-center text-xs">
          <Home className="h-5 w-5" />
          {t("nav.home", "Home")}
        </Link>
        <Link to="/orders" className="flex flex-col items-center text-xs">
          <ShoppingBag className="h-5 w-5" />
          {t("nav.orders", "Orders")}
        </Link>
        <Link
          to="/pos"
          aria-label="POS"
          className="rounded-full bg-primary p-3 text-primary-foreground"
        >
          <ShoppingBag className="h-5 w-5" />
        </Link>
        <Link to="/tables" className="flex flex-col items-center text-xs">
          <Table2 className="h-5 w-5" />
          {t("nav.table", "Table")}
        </Link>
        <button type="button" className="flex flex-col items-center text-xs">
          <MoreHorizontal className="h-5 w-5" />
          {t("nav.more", "More")}
        </button>
      </nav>
    </div>
  );
}
