#include "src/bridge/app_commands.h"

namespace quenzo::bridge {

void register_app_commands(BridgeHost& host) {
  register_command(
      host.registry, "get_app_version", Kind::Inline, {}, [&host](const Args&, const CallContext&) {
        return Reply::success(host.identity.version.empty() ? "unknown" : host.identity.version);
      });
  // The page sends the close box's texts in its language; texts that cannot stand in a box
  // leave it in English.
  register_command(
      host.registry, "set_exit_texts", Kind::Inline,
      {{"title", ArgKind::Text}, {"question", ArgKind::Text}},
      [&host](const Args& args, const CallContext&) {
        return Reply::success(host.exit_texts.set(args.text("title"), args.text("question")));
      });
}

}  // namespace quenzo::bridge
