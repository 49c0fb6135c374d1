#include "src/bridge/plugin_shell.h"

#include <fmt/format.h>

#include "src/core/system_opener.h"

namespace quenzo::bridge {

namespace {

// The places a page's file lies in when it may be opened: what the pages save (Downloads),
// what the host writes for them (the temporary folder) and the terminal's own data.
std::vector<std::filesystem::path> file_places(BridgeHost& host) {
  std::vector<std::filesystem::path> places;
  for (const Folder* folder : {&host.folders.download, &host.folders.temp, &host.folders.data_root})
    if (*folder) places.push_back((*folder)());
  return places;
}

}  // namespace

void register_shell_plugin(BridgeHost& host) {
  // Only the target is taken: a page never chooses the program that opens it.
  register_command(
      host.registry, plugin_command("shell", "open"), Kind::Task, {{"path", ArgKind::Text}},
      [&host](const Args& args, const CallContext&) {
        const auto& target = args.text("path");
        std::string opened = target;
        if (!target.empty() && target.front() == '/') {
          const auto file = openable_file(target, file_places(host));
          if (!file) {
            return Reply::failure(fmt::format(
                "Only documents and folders in the Downloads, temporary or data folders can be "
                "opened, not {}",
                target));
          }
          opened = file->string();
        } else if (!is_openable_link(target)) {
          return Reply::failure(
              fmt::format("Only https:, tel: and mailto: links can be opened, not {}", target));
        }
        if (!host.open_link || !host.open_link(opened)) {
          return Reply::failure(fmt::format("Could not start the system opener for {}", target));
        }
        return Reply::success();
      });
}

}  // namespace quenzo::bridge
