/*
 * Registers handlers that answer from the data root, the host's state and the network lookup. The
 * data root is asked for on each call, not at registration. The handlers for the role keep a
 * reference to host and look at host.state when they run, so host must outlive them and its state
 * may be set after registration.
 */
#include "src/bridge/host_commands.h"

#include "src/core/local_ip.h"
#include "src/data_root/app_mode.h"

namespace quenzo::bridge {

void register_host_commands(BridgeHost& host, DataRootProvider root) {
  register_command(host.registry, "get_data_root_info", Kind::Inline, {},
                   [root](const Args&, const CallContext&) {
                     // A plain json object would sort its members by name; this form keeps the
                     // order in which they were written.
                     return Reply::success_in_order(data_root_info_json(root()));
                   });
  register_command(
      host.registry, "get_settings_db_url", Kind::Inline, {},
      [root](const Args&, const CallContext&) {
        return Reply::success(settings_db_url(platform::PathStyle::Posix, root().path.string()));
      });
  register_command(
      host.registry, "get_server_mode", Kind::Inline, {}, [&host](const Args&, const CallContext&) {
        // Without a state the question is still answered, from a null pointer, while
        // set_server_mode refuses.
        return Reply::success(is_server_terminal(host.state ? &host.state->server_mode : nullptr));
      });
  register_command(host.registry, "set_server_mode", Kind::Inline, {{"mode", ArgKind::Boolean}},
                   [&host, root](const Args& args, const CallContext&) {
                     if (!host.state) return Reply::failure("The terminal role is not available");
                     if (auto error = set_server_mode(host.state->server_mode, root().path,
                                                      args.boolean("mode"))) {
                       return Reply::failure(*error);
                     }
                     return Reply::success();
                   });
  register_command(host.registry, "get_local_ip", Kind::Inline, {},
                   [](const Args&, const CallContext&) {
                     const auto answer = get_local_ip();
                     // The same text field carries the address or, when ok is false, the error.
                     return answer.ok ? Reply::success(answer.text) : Reply::failure(answer.text);
                   });
}

}  // namespace quenzo::bridge
