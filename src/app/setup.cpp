#include "src/app/setup.h"

#include <optional>
#include <string>

#include "src/backup/admin_calls.h"
#include "src/backup/restore.h"
#include "src/backup/restore_journal.h"
#include "src/backup/update_apply.h"
#include "src/cloud/poller.h"
#include "src/core/log.h"
#include "src/data_root/app_mode.h"
#include "src/data_root/log_cleanup.h"
#include "src/data_root/paths.h"
#include "src/data_server/launcher.h"
#include "src/data_server/superuser_credentials.h"

namespace quenzo {
namespace {

std::string persisted_text(const std::optional<bool>& persisted) {
  if (!persisted) return "None";
  return *persisted ? "Some(true)" : "Some(false)";
}

}  // namespace

void setup_app(AppState& state, const SetupHooks& hooks) {
  // data root: resolve it once for the process and log "[paths] root=... source=...".
  log_info("app_lib", data_root_log_line(data_root()));

  if (hooks.clear_page_storage) hooks.clear_page_storage();

  // interrupted restore: put back (or finish) a restore that a crash or power cut cut short,
  // before anything opens pb_data.
  backup::recover_interrupted_restore(data_root().path);

  // pending settings: swap in a settings database left pending by a restore.
  backup::apply_pending_settings(data_root().path);

  // updates: a package staged and verified by the updater replaces the program's files now.
  backup::apply_staged_update_at_start(data_root().path);

  // role: the persisted role from app_mode.json (nothing when absent or unreadable).
  std::optional<bool> persisted = read_app_mode(data_root().path);
  if (persisted) {
    std::lock_guard lock(state.server_mode.mutex);
    state.server_mode.value = *persisted;
  }

  // log clean-up: start its thread.
  spawn_log_cleanup();

  // cloud poller: start its thread.
  start_cloud_link(state.cloud_runtime, state.server_mode);

  if (persisted.value_or(false)) {
    log_info("app_lib", kServerModeLaunchLine);
    launch(app_launch_context(state.child_process));
    backup::keep_review_mode_after_launch(data_root().path, superuser_credentials());
    log_info("app_lib", "[Main] PocketBase launch sequence completed successfully.");
  } else {
    log_info("app_lib", "[Main] Skipping boot PocketBase launch (persisted mode = " +
                            persisted_text(persisted) + "); the webview starts it in server mode.");
  }
}

}  // namespace quenzo
