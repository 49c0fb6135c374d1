#include "src/bridge/app_commands.h"

namespace quenzo::bridge {

void register_app_commands(BridgeHost& host) {
  register_command(
      host.registry, "get_app_version", Kind::Inline, {}, [&host](const Args&, const CallContext&) {
        return Reply::success(host.identity.version.empty() ? "unknown" : host.identity.version);
      });
}

}  // namespace quenzo::bridge
