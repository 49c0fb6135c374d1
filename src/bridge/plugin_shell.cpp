#include "src/bridge/plugin_shell.h"

#include <fmt/format.h>

#include "src/core/system_opener.h"

namespace quenzo::bridge {

void register_shell_plugin(BridgeHost& host) {
  // Only the link is taken: a page never chooses the program that opens it.
  register_command(
      host.registry, plugin_command("shell", "open"), Kind::Task, {{"path", ArgKind::Text}},
      [&host](const Args& args, const CallContext&) {
        const auto& url = args.text("path");
        if (!is_openable_link(url)) {
          return Reply::failure(
              fmt::format("Only https:, tel: and mailto: links can be opened, not {}", url));
        }
        if (!host.open_link || !host.open_link(url)) {
          return Reply::failure(fmt::format("Could not start the system opener for {}", url));
        }
        return Reply::success();
      });
}

}  // namespace quenzo::bridge
