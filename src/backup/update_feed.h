#pragma once
// The updater: asks the update feed for a newer version, downloads its package into a
// user-only staging folder and keeps it only when its minisign signature holds.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "src/core/http_clients.h"

namespace quenzo::backup {

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;           // base64 of the whole minisign .pub file; empty = none trusted
  std::string current_version;  // the running application's version
  std::string target = "linux-x86_64";
  // Test builds point the feed at a loopback stand-in; everywhere else only https is accepted.
  bool allow_loopback_http = false;
  // The folder the start-up swap replaces files in (the executable's); empty: not checked. A
  // terminal that cannot write it (a package manager's install) checks as up to date.
  std::filesystem::path program_dir;
};

struct UpdateInfo {
  std::string version;
  std::string current_version;
  std::string date;  // empty when the feed gives none
  std::string notes;
  std::string url;
  std::string signature;
};

// Where downloaded packages wait for the next start, in the data root.
std::filesystem::path update_staging_dir(const std::filesystem::path& data_root);

// The updater built from the compiled-in configuration, or why it cannot be.
std::variant<UpdaterSettings, std::string> updater_from_app_config();

// Checks the settings themselves: at least one endpoint, each https (or loopback http when
// allowed).
std::optional<std::string> check_updater_settings(const UpdaterSettings& settings);

// Nothing when the feed's version is not newer than the running one.
std::variant<std::optional<UpdateInfo>, std::string> parse_update_feed(
    const std::string& body, const UpdaterSettings& settings);

// Asks each endpoint in turn until one answers; 204 means no update.
std::variant<std::optional<UpdateInfo>, std::string> check_for_update(
    HttpClient& client, const UpdaterSettings& settings);

// Called with the package's total size once (nothing when unknown), then once per chunk.
struct DownloadProgress {
  std::function<void(std::optional<std::uint64_t> total)> started = [](auto) {};
  std::function<void(std::uint64_t chunk)> chunk = [](auto) {};
  std::function<void()> finished = [] {};
};

// Downloads the package, verifies it against settings.pubkey and, only then, keeps it in
// `staging` (created with mode 0700) as `package` with its signature beside it. Answers the
// kept package's path. A refused package leaves nothing in `staging`.
std::variant<std::filesystem::path, std::string> download_update(
    HttpClient& client, const UpdateInfo& update, const UpdaterSettings& settings,
    const std::filesystem::path& staging, const DownloadProgress& progress = {});

// Marks a kept package for the swap at the next start, after verifying it once more.
std::optional<std::string> install_update(const std::filesystem::path& staging,
                                          const UpdaterSettings& settings);

// The folder copy first, then download, verify and stage; the lines of standard output as the
// update command writes them go to `out`.
std::optional<std::string> check_and_apply_update(HttpClient& client,
                                                  const UpdaterSettings& settings,
                                                  const std::filesystem::path& data_root,
                                                  std::function<void(const std::string&)> out);

}  // namespace quenzo::backup
