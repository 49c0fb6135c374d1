#include "src/bridge/data_server_commands.h"

#include "src/backup/admin_calls.h"
#include "src/data_server/launcher.h"
#include "src/data_server/superuser_credentials.h"

namespace quenzo::bridge {

void register_data_server_commands(BridgeHost& host) {
  if (host.state) {
    host.state->child_process.emit_status = [&host](const nlohmann::json& status) {
      host.emit_event("data-server-status", status);
    };
  }
  // Both answer null whatever happens: the pages learn whether the server runs from their own
  // health checks, and the log says why when it does not.
  register_command(
      host.registry, "start_pocketbase", Kind::Task, {}, [&host](const Args&, const CallContext&) {
        if (!host.state) return Reply::success();
        launch(app_launch_context(host.state->child_process));
        backup::keep_review_mode_after_launch(host.folders.data_root(), superuser_credentials());
        return Reply::success();
      });
  register_command(host.registry, "stop_pocketbase", Kind::Task, {},
                   [&host](const Args&, const CallContext&) {
                     if (host.state) stop_pocketbase(host.state->child_process);
                     return Reply::success();
                   });
}

}  // namespace quenzo::bridge
