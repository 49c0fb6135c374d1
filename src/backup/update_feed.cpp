/*
 * Finds, downloads and stages a newer version of the program; the swap itself happens at the next
 * start. check_and_apply_update runs the whole path: settings check, feed query, database backup,
 * download, then staging. Steps hand results on as a variant whose string alternative is an error,
 * or as an optional error text. The staging folder links download_update, install_update and the
 * start-up code: the package and its signature are kept there, and pending.json is added once they
 * have been verified again.
 */
#include "src/backup/update_feed.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "src/backup/data_copy.h"
#include "src/backup/folder_copy.h"
#include "src/backup/update_signature.h"
#include "src/config/app_config.h"
#include "src/core/atomic_file.h"
#include "src/core/log.h"
#include "src/data_root/paths.h"
#include "src/data_root/platform_facts.h"

namespace quenzo::backup {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::uint64_t kProgressChunk = 64 * 1024;
// The start-up code in update_apply.cpp spells these three names out itself, so a change here has
// to be made there too.
constexpr char kPackageName[] = "package";
constexpr char kSignatureName[] = "package.minisig";
constexpr char kPendingName[] = "pending.json";

// Semantic-version precedence: numbers first, then a pre-release sorts before its release;
// pre-release identifiers compare numerically when both are numbers.
int compare_semver(const config::SemVer& a, const config::SemVer& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  if (a.pre_release == b.pre_release) return 0;
  // An empty pre-release means a full release, so 2.0.0 ranks above 2.0.0-rc.1.
  if (a.pre_release.empty()) return 1;
  if (b.pre_release.empty()) return -1;
  auto split = [](const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t dot; (dot = s.find('.', start)) != std::string::npos; start = dot + 1) {
      parts.push_back(s.substr(start, dot - start));
    }
    // Adds what follows the last dot, so a text without dots gives one part.
    parts.push_back(s.substr(start));
    return parts;
  };
  const auto pa = split(a.pre_release), pb = split(b.pre_release);
  auto numeric = [](const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  for (std::size_t i = 0; i < std::min(pa.size(), pb.size()); ++i) {
    if (pa[i] == pb[i]) continue;
    const bool na = numeric(pa[i]), nb = numeric(pb[i]);
    if (na && nb) {
      // Compared as text, so long numbers cannot overflow. Without leading zeros fewer digits mean
      // a smaller number: in rc.2 against rc.10 the lengths 1 and 2 already decide.
      if (pa[i].size() != pb[i].size()) return pa[i].size() < pb[i].size() ? -1 : 1;
      return pa[i] < pb[i] ? -1 : 1;
    }
    // A numeric part sorts before one with letters, so 1 comes before alpha.
    if (na != nb) return na ? -1 : 1;
    return pa[i] < pb[i] ? -1 : 1;
  }
  // All shared parts are equal, so the shorter list sorts first: rc before rc.1.
  if (pa.size() == pb.size()) return 0;
  return pa.size() < pb.size() ? -1 : 1;
}

// A missing key and a value of another type both give an empty string. The feed parser then
// refuses an empty version, url or signature, while date and notes may stay empty.
std::string text_field(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string fill_endpoint(std::string url, const UpdaterSettings& settings) {
  auto replace = [&url](const std::string& from, const std::string& to) {
    for (std::size_t at; (at = url.find(from)) != std::string::npos;)
      url.replace(at, from.size(), to);
  };
  replace("{{current_version}}", settings.current_version);
  // The target splits at its first dash: linux-x86_64 gives linux here and x86_64 for the arch.
  // Without a dash both placeholders receive the whole text, because npos + 1 wraps round to 0.
  replace("{{target}}", settings.target.substr(0, settings.target.find('-')));
  replace("{{arch}}", settings.target.substr(settings.target.find('-') + 1));
  return url;
}

// Matches by prefix and letter case. Plain http passes only with the flag set and the loopback
// address followed by a colon or slash, so a longer host name that merely begins with it is
// refused.
bool allowed_url(const std::string& url, bool allow_loopback_http) {
  if (url.rfind("https://", 0) == 0) return true;
  return allow_loopback_http &&
         (url.rfind("http://127.0.0.1:", 0) == 0 || url.rfind("http://127.0.0.1/", 0) == 0);
}

std::optional<std::string> create_private_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return ec.message();
  // Set explicitly, because create_directories follows the umask and leaves an existing folder's
  // permissions alone.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) return ec.message();
  return std::nullopt;
}

}  // namespace

fs::path update_staging_dir(const fs::path& data_root) { return data_root / "update_staging"; }

std::variant<UpdaterSettings, std::string> updater_from_app_config() {
  const auto& config = config::app_config();
  UpdaterSettings settings;
  settings.endpoints = config.update_endpoints;
  settings.pubkey = config.update_pubkey;
  settings.current_version = config.version;
  // If the folder is unknown, program_dir stays empty and check_for_update skips its write test.
  if (auto folder = exe_dir(platform::linux_facts())) settings.program_dir = *folder;
  if (auto error = check_updater_settings(settings)) return *error;
  return settings;
}

// Checks all endpoints, not just the first, so one bad address stops the updater even where
// another would have answered.
std::optional<std::string> check_updater_settings(const UpdaterSettings& settings) {
  if (settings.endpoints.empty()) return std::string("no update endpoint is configured");
  for (const auto& endpoint : settings.endpoints) {
    if (!allowed_url(endpoint, settings.allow_loopback_http)) {
      return fmt::format("the update endpoint {} is not an https address", endpoint);
    }
  }
  if (!config::parse_semver(settings.current_version)) {
    return fmt::format("the running version {} is not a semantic version",
                       settings.current_version);
  }
  return std::nullopt;
}

// Three outcomes: a string is an error, an empty optional means nothing newer, and a filled one
// holds an update with a url and signature.
std::variant<std::optional<UpdateInfo>, std::string> parse_update_feed(
    const std::string& body, const UpdaterSettings& settings) {
  // With exceptions off, broken JSON gives a discarded value, which is not an object and so fails
  // the next test.
  const json feed = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!feed.is_object()) return std::string("the update feed is not a JSON object");
  UpdateInfo info;
  info.version = text_field(feed, "version");
  // A leading v is accepted, so v2.0.2 is read as 2.0.2.
  const auto offered =
      config::parse_semver(info.version.rfind('v', 0) == 0 ? info.version.substr(1) : info.version);
  if (!offered) return fmt::format("the update feed's version \"{}\" is invalid", info.version);
  const auto running = config::parse_semver(settings.current_version);
  if (!running) return fmt::format("the running version {} is invalid", settings.current_version);
  // An equal or older version ends here, before the package fields are read, so such a feed may
  // lack them. Downgrades are not offered either.
  if (compare_semver(*offered, *running) <= 0) return std::optional<UpdateInfo>{};

  info.current_version = settings.current_version;
  info.date = text_field(feed, "pub_date");
  info.notes = text_field(feed, "notes");
  const auto platforms = feed.find("platforms");
  // Once a platforms object is present, it alone decides. A url at the top level is not used as a
  // fallback for a missing target.
  if (platforms != feed.end()) {
    if (!platforms->is_object()) return std::string("the update feed's platforms is not an object");
    const auto entry = platforms->find(settings.target);
    if (entry == platforms->end() || !entry->is_object()) {
      return fmt::format("the update feed offers nothing for the platform {}", settings.target);
    }
    info.url = text_field(*entry, "url");
    info.signature = text_field(*entry, "signature");
  } else {
    info.url = text_field(feed, "url");
    info.signature = text_field(feed, "signature");
  }
  if (info.url.empty()) return std::string("the update feed gives no package url");
  if (info.signature.empty()) return std::string("the update feed gives no package signature");
  // The package address comes from the feed, so it has to meet the same rule as the configured
  // endpoints.
  if (!allowed_url(info.url, settings.allow_loopback_http)) {
    return fmt::format("the update package address {} is not an https address", info.url);
  }
  return std::optional<UpdateInfo>{std::move(info)};
}

namespace {
// Whether a file can be made in `folder`: what the start-up swap needs, whoever runs it.
bool can_write_into(const fs::path& folder) {
  // The process id keeps two programs probing the same folder from colliding.
  const fs::path probe = folder / fmt::format(".quenzo-update-probe-{}", ::getpid());
  // Creating a real file also reveals a read-only mount, which the permission bits alone would not
  // show.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  std::error_code ignored;
  fs::remove(probe, ignored);
  return true;
}
}  // namespace

// Endpoints are tried in order, and only an unreachable one or a status outside 2xx leads on to
// the next. The first usable answer is final, even if its content turns out to be invalid.
std::variant<std::optional<UpdateInfo>, std::string> check_for_update(
    HttpClient& client, const UpdaterSettings& settings) {
  if (auto error = check_updater_settings(settings)) return *error;
  if (!settings.program_dir.empty() && !can_write_into(settings.program_dir)) {
    // A download would end in a swap that cannot happen, after "Update successfully downloaded!".
    log_info("updater", fmt::format("the program folder {} cannot be written: this terminal is "
                                    "updated by its package manager",
                                    settings.program_dir.string()));
    return std::optional<UpdateInfo>{};
  }
  std::string last_error;
  for (const auto& endpoint : settings.endpoints) {
    HttpRequest request;
    request.url = fill_endpoint(endpoint, settings);
    request.headers = {{"Accept", "application/json"}};
    auto outcome = client.send(request);
    if (const auto* error = std::get_if<std::string>(&outcome)) {
      last_error = *error;
      log_warn("updater", fmt::format("update feed {} unreachable: {}", request.url, *error));
      continue;
    }
    const auto& response = std::get<HttpResponse>(outcome);
    // Status 204 means the server has no update. It has to be tested before the 2xx range, or its
    // empty body would be parsed as a feed.
    if (response.status == 204) return std::optional<UpdateInfo>{};
    if (response.status < 200 || response.status >= 300) {
      last_error = fmt::format("the update feed answered status {}", response.status);
      log_warn("updater", fmt::format("update feed {}: {}", request.url, last_error));
      continue;
    }
    return parse_update_feed(response.body, settings);
  }
  // Reached only when each endpoint failed; the caller gets the last reason, the earlier ones are
  // in the log.
  return last_error;
}

// Returns the path of the kept package, or the reason for the failure. The signature is checked
// before the package gets its final name.
std::variant<fs::path, std::string> download_update(HttpClient& client, const UpdateInfo& update,
                                                    const UpdaterSettings& settings,
                                                    const fs::path& staging,
                                                    const DownloadProgress& progress) {
  // Refused before any byte is fetched: with no trusted key nothing could ever be verified.
  if (settings.pubkey.empty()) {
    return std::string("no update public key is configured, so no update can be installed");
  }
  // Checked again here, because an UpdateInfo need not have come from parse_update_feed.
  if (!allowed_url(update.url, settings.allow_loopback_http)) {
    return fmt::format("the update package address {} is not an https address", update.url);
  }
  HttpRequest request;
  request.url = update.url;
  auto outcome = client.send(request);
  if (const auto* error = std::get_if<std::string>(&outcome)) {
    return fmt::format("download failed: {}", *error);
  }
  const auto& response = std::get<HttpResponse>(outcome);
  if (response.status < 200 || response.status >= 300) {
    return fmt::format("download failed: the server answered status {}", response.status);
  }
  progress.started(static_cast<std::uint64_t>(response.body.size()));
  // The body is already in memory, so these calls replay its size in steps. 150000 bytes are
  // reported as 65536, 65536 and 18928; an empty body gives no chunk at all.
  for (std::uint64_t done = 0; done < response.body.size(); done += kProgressChunk) {
    progress.chunk(std::min<std::uint64_t>(kProgressChunk, response.body.size() - done));
  }
  // Finished refers to the transfer; the package can still be refused below.
  progress.finished();

  if (auto error = create_private_dir(staging)) {
    return fmt::format("cannot create the staging folder: {}", *error);
  }
  // The bytes are verified in a working file and only renamed to the kept name once genuine.
  const fs::path incoming = staging / "package.incoming";
  if (auto error = write_file_atomic(incoming, response.body, 0600)) {
    return fmt::format("cannot write the update package: {}", *error);
  }
  std::error_code ec;
  if (auto refused = verify_minisign(incoming, update.signature, settings.pubkey)) {
    fs::remove(incoming, ec);
    return *refused;
  }
  // The signature is stored before the rename, so a package that has just received its kept name
  // already has it alongside.
  if (auto error = write_file_atomic(staging / kSignatureName, update.signature, 0600)) {
    fs::remove(incoming, ec);
    return fmt::format("cannot write the update signature: {}", *error);
  }
  fs::rename(incoming, staging / kPackageName, ec);
  if (ec) {
    fs::remove(incoming, ec);
    return fmt::format("cannot keep the update package: {}", ec.message());
  }
  return staging / kPackageName;
}

// Reads the package and signature back from disk, so it needs nothing from download_update but the
// files and can run later.
std::optional<std::string> install_update(const fs::path& staging,
                                          const UpdaterSettings& settings) {
  if (settings.pubkey.empty()) {
    return std::string("no update public key is configured, so no update can be installed");
  }
  std::error_code ec;
  if (!fs::is_regular_file(staging / kPackageName, ec)) {
    return std::string("no downloaded update to install");
  }
  std::string signature;
  {
    std::FILE* file = std::fopen((staging / kSignatureName).c_str(), "rb");
    if (!file) return std::string("the downloaded update has no signature");
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file)) > 0;) signature.append(buf, n);
    std::fclose(file);
  }
  if (auto refused = verify_minisign(staging / kPackageName, signature, settings.pubkey)) {
    // A package that fails is removed with its signature, so a repeated call reports that there is
    // nothing to install.
    fs::remove(staging / kPackageName, ec);
    fs::remove(staging / kSignatureName, ec);
    return *refused;
  }
  // The marker is written last, as it is what makes the next start act on the folder.
  if (auto error =
          write_json_atomic(staging / kPendingName, json{{"package", kPackageName}}, 0600)) {
    return fmt::format("cannot mark the update for the next start: {}", *error);
  }
  log_info("updater", "update verified and staged for the next start");
  return std::nullopt;
}

// Returns nothing both when no update is offered and when one has been staged; the lines passed to
// out tell the two apart.
std::optional<std::string> check_and_apply_update(HttpClient& client,
                                                  const UpdaterSettings& settings,
                                                  const fs::path& data_root,
                                                  std::function<void(const std::string&)> out) {
  // check_for_update repeats this test; doing it here first gives a bad configuration its own
  // message.
  if (auto error = check_updater_settings(settings)) {
    return fmt::format("Updater init failed: {}", *error);
  }
  auto checked = check_for_update(client, settings);
  if (const auto* error = std::get_if<std::string>(&checked)) {
    return fmt::format("Update check failed: {}", *error);
  }
  const auto& update = std::get<std::optional<UpdateInfo>>(checked);
  // Also taken when the program folder cannot be written, since check_for_update then reports no
  // update.
  if (!update) {
    out("[Updater] Already up-to-date.");
    return std::nullopt;
  }
  out(fmt::format("[Updater] Update available: v{}", update->version));
  out("[Updater] Creating pre-update backup\u2026");
  // The backup comes before the download, and a failed one ends the run with nothing fetched or
  // staged.
  auto copy = backup_databases(data_root, unix_seconds_now());
  if (const auto* error = std::get_if<std::string>(&copy)) {
    return fmt::format("Pre-update backup failed: {}", *error);
  }
  out("[Updater] Backup complete. Downloading update\u2026");
  const fs::path staging = update_staging_dir(data_root);
  auto downloaded = download_update(client, *update, settings, staging);
  if (const auto* error = std::get_if<std::string>(&downloaded)) {
    return fmt::format("Update install failed: {}", *error);
  }
  // Success means staged: the running program's files are still the old ones until the next start.
  if (auto error = install_update(staging, settings)) {
    return fmt::format("Update install failed: {}", *error);
  }
  return std::nullopt;
}

}  // namespace quenzo::backup
