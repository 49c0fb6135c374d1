import { Database } from "lucide-react";
import { useState, type ReactNode } from "react";
import { BackupRestore } from "../../backup/BackupRestore";
import { usePermission } from "../../shell/access/usePermission";
import { isDesktopHost } from "../../shell/bridge";
import { useTranslation } from "../../i18n/translation";
import { AboutDialog, WarrantyDialog } from "../../shell/header/AboutDialogs";
import { HeaderDialog } from "../../shell/header/HeaderDialog";
import { AppMenu, LanguageMenu, type BackupAction } from "../../shell/header/HeaderMenus";
import { UserBlock } from "../../shell/header/UserBlock";
import { ReservationBadge } from "../../reservations/ReservationBadge";

function Divider() {
  return <span className="h-6 w-px bg-border" aria-hidden="true" />;
}

function BackupDialog({ action, onClose }: { action: BackupAction | null; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <HeaderDialog
      open={action !== null}
      onClose={onClose}
      size="lg"
      title={
        <>
          <Database className="size-5" aria-hidden="true" />
          {t("settings.backup.title", "Backup & Restore")}
        </>
      }
    >
      {/* Mounted only while open, so every opening starts afresh. */}
      {action ? <BackupRestore variant="modal" initialAction={action} /> : null}
    </HeaderDialog>
  );
}

/** The management screens' top bar, with today's bookings. `children` replaces the wordmark. */
export function AppHeader({ children }: { children?: ReactNode }) {
  const { check } = usePermission();
  const [aboutOpen, setAboutOpen] = useState(false);
  const [warrantyOpen, setWarrantyOpen] = useState(false);
  const [backupAction, setBackupAction] = useState<BackupAction | null>(null);
  const backupAllowed = isDesktopHost && check("settings.backup.create");

  return (
    <header
      className="sticky top-safe-top z-30 flex h-14 items-center justify-between gap-3 border-b bg-background px-4"
      data-testid="app-header"
    >
      {/* The start area gives way first on a narrow window. */}
      <div className="flex min-w-0 items-center gap-2">
        {children ?? (
          <div className="flex h-[50px] w-64 min-w-0 items-center">
            <img
              src="/quenzo-inline.png"
              alt="Quenzo"
              fetchPriority="high"
              className="h-10 w-auto min-w-0 max-w-full object-contain"
            />
          </div>
        )}
      </div>
      <div className="flex shrink-0 items-center gap-2">
        <ReservationBadge />
        <AppMenu
          backupAllowed={backupAllowed}
          onAbout={() => setAboutOpen(true)}
          onBackup={setBackupAction}
        />
        <Divider />
        <LanguageMenu />
        <Divider />
        <UserBlock />
      </div>
      <AboutDialog
        open={aboutOpen}
        onClose={() => setAboutOpen(false)}
        onWarranty={() => {
          setAboutOpen(false);
          setWarrantyOpen(true);
        }}
      />
      <WarrantyDialog open={warrantyOpen} onClose={() => setWarrantyOpen(false)} />
      {backupAllowed ? (
        <BackupDialog action={backupAction} onClose={() => setBackupAction(null)} />
      ) : null}
    </header>
  );
}
