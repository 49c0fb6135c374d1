import appConfig from "@config/app.conf.json";
import * as Dialog from "@radix-ui/react-dialog";
import * as Popover from "@radix-ui/react-popover";
import {
  ChevronDown,
  Database,
  Globe,
  Info,
  LogIn,
  LogOut,
  Menu,
  MessageCircle,
  Phone,
  ShieldCheck,
  X,
} from "lucide-react";
import { useState, type ReactNode } from "react";
import { useNavigate } from "react-router";
import { BackupRestore } from "../../backup/BackupRestore";
import { usePermission } from "../access/usePermission";
import { useUserStore } from "../access/userStore";
import { isDesktopHost, openLink } from "../bridge";
import { isKnownLanguage, useLanguageStore, useTranslation } from "../i18n";
import { LANGUAGE_CHOICES } from "../LanguageSwitcher";
import supportSettings from "./supportSettings.json";
import "./header.css";

/** The support number written for a chat link: digits only, no blanks and no plus sign. */
export function chatNumber(phone: string): string {
  return phone.replace(/[\s+]/g, "");
}

export function supportChatUrl(phone: string, base: string = supportSettings.chatUrl): string {
  return `${base.replace(/\/+$/, "")}/${encodeURIComponent(chatNumber(phone))}`;
}

function openOutside(url: string): void {
  if (isDesktopHost) {
    openLink(url).catch((error) => console.warn("[AppHeader] could not open link:", error));
    return;
  }
  window.open(url, "_blank", "noopener,noreferrer");
}

function capitalised(text: string): string {
  return text ? text.charAt(0).toUpperCase() + text.slice(1) : text;
}

/** The header's dialogs: a title with a close button above the content. */
function HeaderDialog({
  open,
  onClose,
  title,
  wide = false,
  children,
}: {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  wide?: boolean;
  children: ReactNode;
}) {
  const { t } = useTranslation();
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="hdr-overlay" />
        <Dialog.Content
          className={wide ? "hdr-dialog hdr-dialog-wide" : "hdr-dialog"}
          aria-describedby={undefined}
        >
          <div className="hdr-dialog-head">
            <Dialog.Title className="hdr-dialog-title">{title}</Dialog.Title>
            <Dialog.Close className="hdr-icon-button" aria-label={t("common.close", "Close")}>
              <X size={18} aria-hidden="true" />
            </Dialog.Close>
          </div>
          {children}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

function AboutDialog({
  open,
  onClose,
  onWarranty,
}: {
  open: boolean;
  onClose: () => void;
  onWarranty: () => void;
}) {
  const { t } = useTranslation();
  return (
    <HeaderDialog
      open={open}
      onClose={onClose}
      title={
        <>
          <Info size={18} aria-hidden="true" /> {t("about.title", "About Quenzo")}
        </>
      }
    >
      <div className="hdr-about">
        <img src="/tarvelin-logo.png" alt="Logo" width={150} height={150} />
        <p data-testid="about-version">
          {t("about.version", "Version")} {appConfig.version}
        </p>
        <p className="hdr-muted">{t("about.description", "")}</p>
        <button type="button" className="hdr-primary" onClick={onWarranty}>
          <ShieldCheck size={16} aria-hidden="true" />
          {t("about.warranty_button", "View Warranty")}
        </button>
        <p className="hdr-footnote">
          {t("about.copyright", "© {{date}} Quenzo.", { date: new Date().getFullYear() })}
        </p>
      </div>
    </HeaderDialog>
  );
}

function WarrantyDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { t } = useTranslation();
  const phone = t("warranty.phone", "");
  return (
    <HeaderDialog open={open} onClose={onClose} title={t("warranty.title", "Warranty Information")}>
      <div className="hdr-warranty">
        <p className="hdr-badge-box">{t("warranty.duration", "12-Month Software Warranty")}</p>
        <h3>{t("warranty.coverage_title", "What is Covered")}</h3>
        <p>{t("warranty.coverage_desc", "")}</p>
        <h3>{t("warranty.exclusion_title", "What is Not Covered")}</h3>
        <p>{t("warranty.exclusion_desc", "")}</p>
        <div className="hdr-support">
          <h3>{t("warranty.contact_support", "Contact Support")}</h3>
          <p>{t("warranty.contact_desc", "")}</p>
          <div className="hdr-support-buttons">
            <button
              type="button"
              className="hdr-primary"
              onClick={() => openOutside(supportChatUrl(phone))}
            >
              <MessageCircle size={16} aria-hidden="true" /> WhatsApp
            </button>
            <button
              type="button"
              className="hdr-secondary"
              onClick={() => openOutside(`tel:${phone}`)}
            >
              <Phone size={16} aria-hidden="true" /> <span dir="ltr">{phone}</span>
            </button>
          </div>
        </div>
      </div>
    </HeaderDialog>
  );
}

/**
 * The management screens' top bar. `children` replaces the wordmark.
 *
 * Today's reservations badge reads the reservations store, which has not landed yet: once it
 * exists, fetch today's records on mount, subscribe, and render the badge from
 * `reservationSummary` of ./reservationSummary.ts where `badge` stands below.
 */
export function AppHeader({ children }: { children?: ReactNode }) {
  const { t, language } = useTranslation();
  const navigate = useNavigate();
  const setLanguage = useLanguageStore((s) => s.setLanguage);
  const currentUser = useUserStore((s) => s.currentUser);
  const logout = useUserStore((s) => s.logout);
  const { check } = usePermission();
  const [menuOpen, setMenuOpen] = useState(false);
  const [languageOpen, setLanguageOpen] = useState(false);
  const [aboutOpen, setAboutOpen] = useState(false);
  const [warrantyOpen, setWarrantyOpen] = useState(false);
  const backupAllowed = isDesktopHost && check("settings.backup.create");
  const current = LANGUAGE_CHOICES.find((c) => isKnownLanguage(language) && c.code === language);
  const shown = current ?? LANGUAGE_CHOICES[0];
  const badge: ReactNode = null;
  const [backupAction, setBackupAction] = useState<"backup" | "restore" | null>(null);
  const openBackup = (action: "backup" | "restore") => {
    setMenuOpen(false);
    setBackupAction(action);
  };

  return (
    <header className="hdr-bar" data-testid="app-header">
      <div className="hdr-start">
        {children ?? (
          <div className="hdr-wordmark">
            <img src="/quenzo-inline.png" alt="Quenzo" fetchPriority="high" />
          </div>
        )}
      </div>
      <div className="hdr-end">
        {badge}
        <Popover.Root open={menuOpen} onOpenChange={setMenuOpen}>
          <Popover.Trigger className="hdr-button" data-state-open={menuOpen}>
            <Menu size={18} aria-hidden="true" />
            <span className="hdr-wide">{t("header.menu", "Menu")}</span>
            <ChevronDown size={14} aria-hidden="true" className="hdr-chevron" />
          </Popover.Trigger>
          <Popover.Portal>
            <Popover.Content className="hdr-list hdr-menu-list" align="end" sideOffset={6}>
              <button
                type="button"
                className="hdr-list-item"
                onClick={() => {
                  setMenuOpen(false);
                  setAboutOpen(true);
                }}
              >
                {t("header.aboutUs", "About Us")}
              </button>
              {backupAllowed ? (
                <>
                  <button
                    type="button"
                    className="hdr-list-item"
                    onClick={() => openBackup("backup")}
                  >
                    {t("header.backup", "Backup")}
                  </button>
                  <button
                    type="button"
                    className="hdr-list-item"
                    onClick={() => openBackup("restore")}
                  >
                    {t("header.restore", "Restore")}
                  </button>
                </>
              ) : null}
            </Popover.Content>
          </Popover.Portal>
        </Popover.Root>
        <span className="hdr-divider" aria-hidden="true" />
        <Popover.Root open={languageOpen} onOpenChange={setLanguageOpen}>
          <Popover.Trigger className="hdr-button" aria-label={t("header.language", "Language")}>
            <Globe size={18} aria-hidden="true" />
            <span className="hdr-wide">{shown.name}</span>
            <ChevronDown size={14} aria-hidden="true" className="hdr-chevron" />
          </Popover.Trigger>
          <Popover.Portal>
            <Popover.Content className="hdr-list hdr-language-list" align="end" sideOffset={6}>
              {LANGUAGE_CHOICES.map((choice) => (
                <button
                  key={choice.code}
                  type="button"
                  role="menuitemradio"
                  aria-checked={choice.code === shown.code}
                  className="hdr-list-item"
                  onClick={() => {
                    setLanguage(choice.code);
                    setLanguageOpen(false);
                  }}
                >
                  <span lang={choice.code === "cn" ? "zh" : choice.code}>{choice.name}</span>
                </button>
              ))}
            </Popover.Content>
          </Popover.Portal>
        </Popover.Root>
        <span className="hdr-divider" aria-hidden="true" />
        {currentUser ? (
          <div className="hdr-user">
            <div className="hdr-wide hdr-user-text">
              <span className="hdr-user-name">{currentUser.name}</span>
              <span className="hdr-user-role">{capitalised(currentUser.role)}</span>
            </div>
            <span className="hdr-avatar" aria-hidden="true">
              {(currentUser.name.charAt(0) || "U").toUpperCase()}
            </span>
            <button
              type="button"
              className="hdr-logout"
              onClick={() => {
                logout();
                navigate("/");
              }}
            >
              <LogOut size={16} aria-hidden="true" />
              <span className="hdr-wide">{t("header.logout", "Log Out")}</span>
            </button>
          </div>
        ) : (
          <button type="button" className="hdr-button" onClick={() => navigate("/")}>
            <LogIn size={16} aria-hidden="true" />
            <span>{t("header.login", "Log In")}</span>
          </button>
        )}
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
        <HeaderDialog
          open={backupAction !== null}
          onClose={() => setBackupAction(null)}
          wide
          title={
            <>
              <Database size={18} aria-hidden="true" />{" "}
              {t("settings.backup.title", "Backup & Restore")}
            </>
          }
        >
          {/* Mounted only while open, so every opening starts afresh. */}
          {backupAction ? <BackupRestore variant="modal" initialAction={backupAction} /> : null}
        </HeaderDialog>
      ) : null}
    </header>
  );
}
