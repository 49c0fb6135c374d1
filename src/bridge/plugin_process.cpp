#include "src/bridge/plugin_process.h"

namespace quenzo::bridge {

void register_process_plugin(BridgeHost& host) {
  register_command(host.registry, plugin_command("process", "restart"), Kind::Inline, {},
                   [&host](const Args&, const CallContext&) {
                     if (!host.restart) return Reply::failure("Restarting Quenzo is not available");
                     // Queued, so the page gets its answer before the application goes down.
                     host.post_to_main(host.restart);
                     return Reply::success();
                   });
}

}  // namespace quenzo::bridge
