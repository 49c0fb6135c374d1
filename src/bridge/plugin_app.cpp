/*
 * Registers one command per identity field through a helper that pairs a command name with a
 * pointer to member.
 */
#include "src/bridge/plugin_app.h"

#include <string>

namespace quenzo::bridge {

void register_app_plugin(BridgeHost& host) {
  const auto answer = [&host](const std::string& command, std::string AppIdentity::*field) {
    register_command(host.registry, plugin_command("app", command), Kind::Inline, {},
                     [&host, field](const Args&, const CallContext&) {
                       return Reply::success(host.identity.*field);
                     });
  };
  answer("name", &AppIdentity::name);
  answer("version", &AppIdentity::version);
  answer("identifier", &AppIdentity::identifier);
  answer("shell_version", &AppIdentity::shell_version);
}

}  // namespace quenzo::bridge
