/*
 * Registers the commands that read and change the cloud settings and pass a page's requests on,
 * and sends the cloud runtime's status to the pages as cloud-status events. The handlers ask
 * files() at each call for the data root and the key file, so a change of folder is picked up and
 * a caller can supply its own.
 */
#include "src/bridge/cloud_commands.h"

#include "src/backup/admin_calls.h"
#include "src/cloud/proxy.h"
#include "src/cloud/secret.h"
#include "src/core/host_text.h"

namespace quenzo::bridge {

void register_cloud_commands(BridgeHost& host, std::function<CloudFiles()> files) {
  // Filled in before the handlers copy it, since calling an empty std::function throws.
  if (!files) {
    files = [&host] { return CloudFiles{host.folders.data_root(), cloud_key_file()}; };
  }
  // The status events are wired only if the state is already set at this point, whereas the
  // handlers look for it at each call.
  if (host.state) {
    host.state->cloud_runtime.emit_status = [&host](const nlohmann::json& status) {
      host.emit_event("cloud-status", status);
    };
  }
  const auto mode = [&host] { return host.state ? &host.state->server_mode : nullptr; };

  register_command(
      host.registry, "get_cloud_config", Kind::Inline, {},
      [&host, files](const Args&, const CallContext&) {
        if (!host.state) {
          // Without a state, a fresh runtime that lasts for this call lets the stored settings
          // still be read.
          CloudRuntime idle;
          return Reply::success(json(get_cloud_config(files(), idle)));
        }
        return Reply::success(json(get_cloud_config(files(), host.state->cloud_runtime)));
      });
  register_command(
      host.registry, "set_cloud_config", Kind::Task,
      {{"baseUrl", ArgKind::Text},
       {"apiKey", ArgKind::OptionalText},
       {"enabled", ArgKind::Boolean}},
      [files, mode](const Args& args, const CallContext&) {
        // The page asked the data server for a grant first; only a member holding
        // settings.manage gets one, and the host's superuser uses it up here.
        const auto granted = [&files] {
          return backup::consume_cloud_link_grant(
              {superuser_credentials(), files().data_root / "pb_data"}, kCloudAddressNotGranted);
        };
        // The grant check is handed over as a callable, so nothing is used up until
        // set_cloud_config calls it. It refers to the handler's files and must not be kept after
        // the call.
        if (auto error =
                set_cloud_config(mode(), files(), args.text("baseUrl"),
                                 args.optional_text("apiKey"), args.boolean("enabled"), granted)) {
          return Reply::failure(coded_text("cloud_config_failed", *error));
        }
        return Reply::success();
      });
  register_command(
      host.registry, "cloud_request", Kind::Task,
      {{"method", ArgKind::Text}, {"path", ArgKind::Text}, {"body", ArgKind::OptionalJson}},
      [&host, files, mode](const Args& args, const CallContext&) {
        // A request still waiting when the application closes ends with it.
        auto reply = cloud_request(mode(), files(), args.text("method"), args.text("path"),
                                   args.value("body"), host.closing.get_token());
        // This text goes out as it is, without the code that set_cloud_config puts in front of its
        // error.
        if (auto* error = std::get_if<std::string>(&reply)) {
          return Reply::failure(*error);
        }
        return Reply::success(std::get<nlohmann::json>(std::move(reply)));
      });
}

}  // namespace quenzo::bridge
