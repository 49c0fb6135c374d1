import type { Namespaces } from "../dictionary";

// Backup and restore, the fiscal exercise and its review.
export default {
  settings: {
    "backup.title": "Backup & Restore",
    "backup.desc":
      "Save all your data to a single file, and restore it whenever you need. Works fully offline.",
    "backup.desktop_only_title": "Available in the desktop app",
    "backup.desktop_only_desc": "Backup & Restore runs in the Quenzo desktop application.",
    "backup.back": "Back",
    "backup.backup_title": "Create a backup",
    "backup.backup_card_desc": "Save all your data to a single portable .qbk file.",
    "backup.restore_title": "Restore from a backup",
    "backup.restore_card_desc": "Replace the current data with a backup file's contents.",
    "backup.restore_card_warn": "Destructive — requires confirmation and your PIN",
    "backup.data_location_label": "Data location",
    "backup.data_location_portable": "Portable",
    "backup.data_location_custom": "Custom",
    "backup.data_location_system": "System folder",
    "backup.folder_label": "Default backup folder",
    "backup.folder_unset": "Not set — you'll be asked when you back up",
    "backup.folder_change": "Change",
    "backup.auto_label": "Automatically create a backup when closing the application",
    "backup.auto_desc":
      "On exit, Quenzo quietly saves a backup to your default folder, keeping only the latest (quenzo-autobackup.qbk).",
    "backup.auto_no_folder_hint": "You'll be asked to choose a folder the first time it runs.",
    "backup.recovery_title": "The last start found an unfinished restore",
    "backup.recovery_rolled_back":
      "Your data was put back as it was before the restore. Nothing was lost; you can run the restore again.",
    "backup.recovery_completed":
      "The restore was interrupted at its very end; the restored data is in place.",
    "backup.recovery_failed":
      "The data could not be put back by itself. Do not take sales; contact support with this detail: {{detail}}",
    "backup.backup_btn": "Back Up Now",
    "backup.backup_running": "Backing up…",
    "backup.progress_choose_folder": "Choose a folder…",
    "backup.progress_preparing": "Preparing a consistent backup…",
    "backup.progress_writing": "Writing backup file…",
    "backup.backup_done": "Backup created",
    "backup.backup_failed": "Backup failed",
    "backup.no_room_data":
      "Not enough free space on the disk that holds your data: {{missing}} MB more are needed ({{needed}} MB needed, {{free}} MB free). Free some space on this computer, then try again.",
    "backup.no_room_folder":
      "Not enough free space in the backup folder: {{missing}} MB more are needed ({{needed}} MB needed, {{free}} MB free). Free some space there or choose another folder.",
    "backup.no_room_margin":
      "The backup takes about {{backup}} MB, and {{margin}} MB are kept free beside it.",
    "backup.restore_warning":
      "Restoring REPLACES all current data (products, orders, customers, staff, settings) with the backup's contents. A safety copy of your current data is taken first.",
    "backup.restore_choose": "Choose a backup file (.qbk)",
    "backup.restore_validating": "Validating backup…",
    "backup.restore_invalid": "This file could not be validated:",
    "backup.confirm_label": "Type 'RESTORE' to confirm",
    "backup.pin_label": "Security PIN",
    "backup.restore_btn": "Replace all data & restore",
    "backup.pin_bad": "Incorrect security PIN.",
    "backup.pin_not_set": "No security PIN is set for your account. Set one first, then try again.",
    "backup.restore_dont_close": "Please don't close the app while restoring.",
    "backup.restore_warnings": "Restored with warnings",
    "backup.restore_done": "Restore complete",
    "backup.restore_reloading": "Reloading the app…",
    "backup.restore_kept_backup":
      "The last automatic backup, of your data as it was before this restore, is kept as {{file}}: it can be restored from this screen.",
    "backup.notice_skipped_no_folder":
      "The automatic backup at the last close was skipped: no backup folder was chosen.",
    "backup.notice_reason_no_room": "the backup folder's disk had too little free space",
    "backup.notice_reason_no_folder":
      "the backup folder could not be found (is the stick plugged in?)",
    "backup.notice_reason_server_down": "the data server was not answering",
    "backup.notice_reason_failed": "the backup could not be written",
    "backup.auto_failed": "The automatic backup on last exit failed: {{error}}",
    "backup.notice_open": "Open Backup & Restore",
    "backup.auto_config_refused":
      "The automatic backup was not changed; it keeps its folder and setting.",
    "backup.step_validating": "Validating backup…",
    "backup.step_safety_snapshot": "Creating a safety copy…",
    "backup.step_stopping": "Stopping services…",
    "backup.step_restoring_database": "Restoring database…",
    "backup.step_restoring_files": "Restoring files…",
    "backup.step_restoring_settings": "Restoring settings…",
    "backup.step_finalizing": "Finalizing…",
    "backup.cat_products": "Products",
    "backup.cat_customers": "Customers",
    "backup.cat_inventory": "Inventory",
    "backup.cat_orders": "Orders",
    "backup.cat_settings": "Settings",
    "backup.cat_images": "Images",
    "backup.total_records": "Total records",

    "exercise.new_title": "New Exercise…",
    "exercise.new_card_desc":
      "Close the current year and start a new one, carrying forward the data you choose.",
    "exercise.new_card_warn":
      "Archives, then resets operational data — requires confirmation and your PIN",
    "exercise.new_desc":
      "Archive the current exercise (kept read-only) and open a new one. Choose what carries forward; operational data resets. A full archive is saved first.",
    "exercise.preflight_title": "Close open activity first",
    "exercise.preflight_desc":
      "There are {{held}} open order(s) and {{sessions}} open cash session(s). Close them before starting a new exercise.",
    "exercise.preflight_action_hint":
      "Use “Complete & Close All” below to complete every open order and close every open session automatically, then start the new exercise.",
    "exercise.closing_label": "Closing exercise",
    "exercise.new_name_label": "New exercise name",
    "exercise.carry_title": "Carry forward to the new exercise",
    "exercise.carry_balances_title": "Opening balances",
    "exercise.carry_products": "Products & menu",
    "exercise.carry_customers": "Customers",
    "exercise.carry_suppliers": "Suppliers",
    "exercise.carry_inventory_items": "Inventory items & recipes",
    "exercise.carry_expense_categories": "Expense categories",
    "exercise.carry_tables": "Tables & floors",
    "exercise.carry_staff": "Waiters & drivers",
    "exercise.carry_promotions": "Promotions",
    "exercise.carry_customer_balances": "Customer balances (A/R)",
    "exercise.carry_supplier_balances": "Supplier balances (A/P)",
    "exercise.carry_inventory_qty": "Inventory quantities",
    "exercise.carry_cash_balances": "Cash register balances",
    "exercise.carry_loyalty": "Loyalty points",
    "exercise.reset_note":
      "{{total}} operational records (orders, payments, cash & stock movements, expenses, reports, loyalty & supplier ledgers…) will be reset. Everything is captured in the archive first.",
    "exercise.confirm_label": "Type 'NEW EXERCISE' to confirm",
    "exercise.pin_label": "Security PIN",
    "exercise.run_btn": "Archive & Start New Exercise",
    "exercise.complete_close_btn": "Complete & Close All",
    "exercise.resolve_hint": "Enter the new name, confirmation, and PIN above to enable.",
    "exercise.progress_archiving": "Archiving the current exercise…",
    "exercise.progress_rolling": "Starting the new exercise…",
    "exercise.progress_resolving": "Completing open orders & closing sessions…",
    "exercise.progress_return_point": "Saving a return point…",
    "exercise.progress_opening": "Opening the archived exercise…",
    "exercise.done": "New exercise started. Restarting…",
    "exercise.history_title": "Exercises",
    "exercise.history_empty": "No exercises yet.",
    "exercise.status_active": "Active",
    "exercise.status_archived": "Archived",
    "exercise.review_btn": "Restore to review",
    "exercise.reviewing_banner": 'Reviewing archived exercise "{{name}}" (read-only)',
    "exercise.return_current": "Return to current",
    "exercise.review_not_opened":
      "The archived exercise could not be opened. The current data stays in use and sales go on:",
    "update.title": "Quenzo POS Update",
    "update.checking": "Checking for updates to keep your system secure...",
    "update.required": "A newer version is required to access Quenzo POS.",
    "update.backing_up": "Backing up database...",
    "update.backing_up_hint":
      "Securing local sales and configuration before installing the update.",
    "update.downloading": "Downloading and installing new update...",
    "update.ready": "Update successfully downloaded!",
    "update.ready_hint": "Click below to relaunch Quenzo POS and apply the update.",
    "update.relaunch": "Relaunch Quenzo POS",
    "update.backup_failed": "Database backup failed. Update aborted to protect data.",
    "update.failed": "Update failed",
    "update.network_failed": "Network connection failed during update retry.",
    "update.unexpected": "An unexpected error occurred during update.",
    "update.retrying": "Retrying in {{seconds}} seconds...",
    "update.retry_now": "Retry Now",
    "update.policy": "Strict Update Policy Engaged",
  },
  host: {
    backup_busy: "Another backup or restore is running. Try again when it has finished.",
    backup_folder_missing: "The selected backup folder does not exist.",
    restore_not_granted:
      "The restore was not confirmed with a security PIN. Enter your PIN and try again.",
    review_return_point_refused:
      "The return point must be a backup file this terminal has just written.",
    backup_folder_refused: "Choose the backup folder with the folder picker.",
    restore_path_refused:
      'This backup file cannot be restored from here. Choose it with "Choose a backup file" and try again.',
    cloud_address_refused:
      "Changing the online link's address needs the settings.manage right on this terminal.",
    cloud_server_only: "Cloud config can only be set on the server terminal.",
    backup_failed: "The backup could not be written. The details are in the terminal's log.",
    backup_unreadable:
      "This file cannot be read as a backup. The details are in the terminal's log.",
    restore_failed: "The restore failed. The details are in the terminal's log.",
    auto_backup_config_failed: "The automatic backup settings could not be saved.",
    review_state_failed: "The review could not be started or ended.",
    exit_backup_failed:
      "The automatic backup on exit failed. The details are in the terminal's log.",
    update_failed: "The update could not be installed. The details are in the terminal's log.",
    cloud_config_failed: "The online link's settings could not be saved.",
    restore_rolled_back:
      "The restore failed and your data was put back as it was. The details are in the terminal's log.",
    restore_snapshot_put_back:
      "The restore failed; the safety snapshot taken when it began was put in place, and anything recorded after it was kept aside. The details are in the terminal's log.",
    restore_not_put_back:
      "The restore failed and your data could not be put back. Nothing was deleted: restart Quenzo to try again.",
    restore_server_running:
      "The data server is still running, so the backup was not restored and nothing was changed. Close any other copy of Quenzo and try again.",
    restore_no_room:
      "There is not enough free disk space for the safety snapshot, so nothing was restored. Free some space and try again.",
    restore_snapshot_failed:
      "The safety snapshot could not be taken, so nothing was restored. The details are in the terminal's log.",
    backup_no_room:
      "There is not enough free disk space for the backup. Free some space or choose another folder.",
  },
} satisfies Namespaces;
