/*
 * Registers the updater commands on a host. A check asks the feed and stores a found update in
 * Offers under a number, the rid; a download looks that rid up, fetches the package into the
 * staging folder and reports progress as events; an install works from the staging folder. The
 * order is therefore check, download, install, and download_and_install runs the last two in one
 * call. Settings are read from source when a command needs them, not at registration.
 */
#include "src/bridge/updater_commands.h"

#include <fmt/format.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "src/core/host_text.h"
#include "src/core/http_clients.h"

namespace quenzo::bridge {

namespace {

// Updates found by `check`, by the handle the pages get back; a later check replaces none.
struct Offers {
  std::mutex mutex;
  std::uint64_t next = 1;
  std::map<std::uint64_t, backup::UpdateInfo> by_rid;

  // Numbers start at 1, which leaves 0 free to stand for a missing rid in download. The entry is
  // stored and next is raised under one lock, so two checks at once get different handles.
  std::uint64_t keep(backup::UpdateInfo info) {
    std::lock_guard lock(mutex);
    by_rid[next] = std::move(info);
    return next++;
  }
  // Hands back a copy, so the lock is free again before the long download starts and another check
  // can add to the map meanwhile.
  std::optional<backup::UpdateInfo> find(std::uint64_t rid) {
    std::lock_guard lock(mutex);
    const auto it = by_rid.find(rid);
    if (it == by_rid.end()) return std::nullopt;
    return it->second;
  }
};

std::variant<HttpClient, std::string> client_for_downloads() {
  // Packages are far larger than API answers; the default 15 s would cut them off.
  return build_http_client_with_timeout(600);
}

}  // namespace

void register_updater_commands(BridgeHost& host, UpdaterSource source) {
  // Shared ownership, because the handlers run after this function has returned, and check and
  // download must see the same map. The offers live in memory only, so a handle means nothing
  // after a restart.
  auto offers = std::make_shared<Offers>();
  // Worked out on each use, so the folder follows data_root. The host is held by reference and
  // must outlive the registered handlers.
  auto staging = [&host] { return backup::update_staging_dir(host.folders.data_root()); };

  register_command(host.registry, "plugin:updater|check", Kind::Task, {},
                   [source, offers](const Args&, const CallContext&) {
                     auto settings = source();
                     if (const auto* error = std::get_if<std::string>(&settings))
                       return Reply::failure(*error);
                     auto client = build_http_client();
                     if (const auto* error = std::get_if<std::string>(&client))
                       return Reply::failure(*error);
                     auto checked = backup::check_for_update(
                         std::get<HttpClient>(client), std::get<backup::UpdaterSettings>(settings));
                     if (const auto* error = std::get_if<std::string>(&checked))
                       return Reply::failure(*error);
                     auto& update = std::get<std::optional<backup::UpdateInfo>>(checked);
                     // Finding no update is a success without a value, so a page must look at the
                     // value as well as at ok.
                     if (!update) return Reply::success();
                     json answer = {
                         {"currentVersion", update->current_version},
                         {"version", update->version},
                         {"date", update->date.empty() ? json(nullptr) : json(update->date)},
                         {"body", update->notes}};
                     // Comes last because keep takes the update by move; the fields above have to
                     // be copied out of it first.
                     answer["rid"] = offers->keep(std::move(*update));
                     return Reply::success(std::move(answer));
                   });

  // Download (with progress events) and verification; the package is kept only when genuine.
  auto download = [&host, source, offers, staging](const Args& args) -> std::optional<std::string> {
    // A call without a rid becomes 0, which keep does not hand out, so it ends in the same error
    // as an unknown handle.
    const auto rid = args.optional_u64("rid").value_or(0);
    const auto update = offers->find(rid);
    if (!update) return fmt::format("no update with the handle {}; check for updates first", rid);
    auto settings = source();
    if (const auto* error = std::get_if<std::string>(&settings)) return *error;
    auto client = client_for_downloads();
    if (const auto* error = std::get_if<std::string>(&client)) return *error;
    auto emit = [&host, rid](const char* event, json data) {
      host.emit_event("updater-download", {{"rid", rid}, {"event", event}, {"data", data}});
    };
    backup::DownloadProgress progress;
    progress.started = [emit](std::optional<std::uint64_t> total) {
      emit("Started", {{"contentLength", total ? json(*total) : json(nullptr)}});
    };
    progress.chunk = [emit](std::uint64_t n) { emit("Progress", {{"chunkLength", n}}); };
    progress.finished = [emit] { emit("Finished", json::object()); };
    auto kept =
        backup::download_update(std::get<HttpClient>(client), *update,
                                std::get<backup::UpdaterSettings>(settings), staging(), progress);
    if (const auto* error = std::get_if<std::string>(&kept)) return *error;
    return std::nullopt;
  };
  // Never looks at the offers: what gets installed depends on the staging folder and the settings.
  // The rid parameter of plugin:updater|install is accepted but plays no part.
  auto install = [source, staging]() -> std::optional<std::string> {
    auto settings = source();
    if (const auto* error = std::get_if<std::string>(&settings)) return *error;
    return backup::install_update(staging(), std::get<backup::UpdaterSettings>(settings));
  };
  const std::vector<Param> by_rid = {{"rid", ArgKind::OptionalU64}};

  register_command(host.registry, "plugin:updater|download", Kind::Task, by_rid,
                   [download](const Args& args, const CallContext&) {
                     if (auto error = download(args))
                       return Reply::failure(coded_text("update_failed", *error));
                     return Reply::success();
                   });
  register_command(host.registry, "plugin:updater|install", Kind::Task, by_rid,
                   [install](const Args&, const CallContext&) {
                     if (auto error = install())
                       return Reply::failure(coded_text("update_failed", *error));
                     return Reply::success();
                   });
  register_command(host.registry, "plugin:updater|download_and_install", Kind::Task, by_rid,
                   [download, install](const Args& args, const CallContext&) {
                     // A failed download returns here, so install does not run on a staging folder
                     // that this call failed to fill.
                     if (auto error = download(args))
                       return Reply::failure(coded_text("update_failed", *error));
                     if (auto error = install())
                       return Reply::failure(coded_text("update_failed", *error));
                     return Reply::success();
                   });

  // Stands apart from the commands above: it needs no earlier check, leaves the offers alone and
  // sends its progress to stdout instead of to the pages.
  register_command(host.registry, "check_and_apply_update", Kind::Task, {},
                   [&host, source](const Args&, const CallContext&) {
                     auto settings = source();
                     if (const auto* error = std::get_if<std::string>(&settings)) {
                       return Reply::failure(coded_text(
                           "update_failed", fmt::format("Updater init failed: {}", *error)));
                     }
                     auto client = client_for_downloads();
                     if (const auto* error = std::get_if<std::string>(&client)) {
                       return Reply::failure(coded_text(
                           "update_failed", fmt::format("Updater init failed: {}", *error)));
                     }
                     auto failed = backup::check_and_apply_update(
                         std::get<HttpClient>(client), std::get<backup::UpdaterSettings>(settings),
                         host.folders.data_root(), [](const std::string& line) {
                           std::fputs((line + "\n").c_str(), stdout);
                           // Flushed after each line so that progress shows at once even when
                           // stdout is a pipe, which is otherwise block buffered.
                           std::fflush(stdout);
                         });
                     if (failed) return Reply::failure(coded_text("update_failed", *failed));
                     return Reply::success();
                   });
}

}  // namespace quenzo::bridge
