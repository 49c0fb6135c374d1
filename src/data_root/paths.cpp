/*
 * Chooses the folder that holds the program's data. Resolution first settles a per-user fallback
 * path, since that path goes into the result whichever source wins, then tries the environment
 * override, then a folder beside the executable, and lastly the fallback itself. A refused
 * candidate is logged and control falls through to the next one. The result is kept for the life
 * of the process, and the JSON answer and the settings database URL are both built from it. The
 * helpers take their view of the system through PlatformFacts and a path style, so that Windows
 * rules can be exercised on Linux.
 */
#include "src/data_root/paths.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

#include "src/core/atomic_file.h"
#include "src/core/log.h"
#include "src/data_root/migration.h"
#include "src/data_root/stamp.h"

namespace quenzo {
namespace fs = std::filesystem;
using platform::PathStyle;

namespace {

constexpr std::string_view kTarget = "app_lib::paths";
constexpr std::string_view kPortableFolder = "data";
constexpr std::string_view kDegradedNote =
    "the application-data folder is not available; using an environment-derived path";

// Path bytes need not be UTF-8 on Linux, while the JSON library refuses to dump invalid UTF-8 by
// default, so paths are converted before they reach JSON or the log.
std::string text_of(const fs::path& p) { return platform::to_valid_utf8(p.string()); }

// Decodes the code point starting at text[i]; text is valid UTF-8.
char32_t code_point_at(std::string_view text, std::size_t i, std::size_t& len) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) {
    len = 1;
    return c;
  }
  // The lead byte gives the length, and the mask keeps its payload bits. For E3 80 80 the length
  // is 3 and the mask 0x0F, so cp starts at 3, and two shifts by six bits make 0x3000.
  len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  char32_t cp = c & (0x3F >> (len - 1));
  for (std::size_t k = 1; k < len && i + k < text.size(); ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  return cp;
}

// Zero-width characters such as U+200B are not in the set and stay in the text.
bool is_unicode_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// The result is a view into the argument, so the caller's string must outlive it.
std::string_view trim_unicode_space(std::string_view text) {
  std::size_t len = 0;
  while (!text.empty() && is_unicode_space(code_point_at(text, 0, len))) text.remove_prefix(len);
  // From the end, a character is found by stepping back over continuation bytes (10xxxxxx) to its
  // lead byte. Cutting single bytes could split a character.
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (!is_unicode_space(code_point_at(text, start, len))) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

// A link to a file counts as a file, while a dangling link, a folder or a failed lookup gives
// false.
bool is_file_following_links(const fs::path& p) {
  std::error_code ec;
  const auto st = fs::status(p, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool is_leftover_name(const std::string& name) {
  return name.starts_with(kWriteProbePrefix) || name.starts_with(kAtomicTempPrefix);
}

// A portable folder holding nothing but leftovers of interrupted probes and writes is
// removed so that it can be set up afresh. Only those plain files go; anything else keeps it.
void remove_probe_only_folder(const fs::path& portable) {
  std::error_code ec;
  if (!fs::is_directory(portable, ec)) return;
  fs::directory_iterator it(portable, ec);
  if (ec) return;
  // Names are collected first and nothing is deleted until the whole listing has passed, so one
  // foreign name leaves the folder untouched.
  std::vector<fs::path> leftovers;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (!is_leftover_name(name)) return;
    leftovers.push_back(it->path());
  }
  // A failed increment turns the iterator into the end iterator, which looks like a finished
  // listing. Without this check a partly read folder would be cleaned.
  if (ec) return;
  for (const auto& file : leftovers) {
    // lstat does not follow links, so a link or folder with a leftover name survives here. The
    // rmdir below then fails on the non-empty folder and leaves it in place.
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(file.c_str());
  }
  ::rmdir(portable.c_str());
}

struct Engagement {
  bool ok = false;
  std::string text;  // the note, or the failure text
};

// Decides by the state of the portable folder: stamped means in use already, data without a stamp
// is adopted, other content is refused. With no folder there, per-user data is migrated, or else
// an empty root is created.
Engagement engage_portable(const fs::path& exe_folder, const fs::path& portable,
                           const fs::path& app_data, const platform::PlatformFacts& facts) {
  std::error_code ec;
  // The stamp is tested first so that an established root is not offered for migration again, even
  // when the per-user folder still holds data. The stamp's presence is enough; its content is not
  // read here.
  if (is_file_following_links(portable / kDataStampName)) {
    if (is_data_folder(app_data)) {
      log_info(kTarget, fmt::format("[paths] portable root already established; the legacy "
                                    "folder at {} is retained but unused",
                                    text_of(app_data)));
    }
    return {true, "portable"};
  }
  // This must come before the folder test below, which would refuse a folder of mere leftovers as
  // foreign. An empty folder is removed too and then set up as new.
  remove_probe_only_folder(portable);
  if (fs::is_directory(portable, ec)) {
    if (!is_data_folder(portable)) {
      return {false, fmt::format("{} exists, is not empty, and is not a Quenzo data folder",
                                 text_of(portable))};
    }
    // With the stamp in place, the next start takes the first branch.
    write_data_stamp(portable, std::nullopt, facts);
    log_info(kTarget, fmt::format("[paths] adopted an existing unstamped data folder at {}",
                                  text_of(portable)));
    return {true, "portable (adopted an existing data folder)"};
  }
  // No portable folder was found at this point, so migration does not have to merge into existing
  // content.
  if (is_data_folder(app_data)) {
    const auto migrated = run_migration_step(exe_folder, portable, app_data, facts);
    return {migrated.ok, migrated.text};
  }
  fs::create_directories(portable, ec);
  if (ec) return {false, fmt::format("create {}: {}", text_of(portable), ec.message())};
  // The probe runs before the stamp, so a folder that cannot be written is reported as a failure
  // instead of being marked as a data root.
  if (auto failure = write_probe(portable)) return {false, *failure};
  write_data_stamp(portable, std::nullopt, facts);
  return {true, "portable"};
}

}  // namespace

std::string_view source_json_text(DataRootSource source) {
  switch (source) {
    case DataRootSource::EnvOverride:
      return "env_override";
    case DataRootSource::Portable:
      return "portable";
    case DataRootSource::AppData:
      return "app_data";
    case DataRootSource::Degraded:
      return "degraded";
  }
  // Reached just for a value outside the enumerators.
  return "app_data";
}

std::string_view source_variant_name(DataRootSource source) {
  switch (source) {
    case DataRootSource::EnvOverride:
      return "EnvOverride";
    case DataRootSource::Portable:
      return "Portable";
    case DataRootSource::AppData:
      return "AppData";
    case DataRootSource::Degraded:
      return "Degraded";
  }
  return "AppData";
}

// ordered_json keeps insertion order, so the order of these statements is the order of the members
// in the answer.
nlohmann::ordered_json data_root_info_json(const DataRootInfo& info) {
  nlohmann::ordered_json out;
  out["path"] = text_of(info.path);
  out["source"] = source_json_text(info.source);
  // Follows the source, not the location: a degraded root can be the same folder beside the
  // executable and still reports false.
  out["portable"] = info.source == DataRootSource::Portable;
  out["legacy_path"] = text_of(info.legacy_path);
  out["note"] = info.note;
  return out;
}

std::string data_root_log_line(const DataRootInfo& info) {
  return fmt::format("[paths] root={} source={} legacy={} note={}", text_of(info.path),
                     source_variant_name(info.source), text_of(info.legacy_path), info.note);
}

std::string settings_db_url(PathStyle style, std::string_view root) {
  // The verbatim prefix has to go before encoding, because the question mark in "\\?\" would
  // otherwise become "%3F".
  const std::string file = platform::strip_verbatim_prefix(
      style, platform::join_path(style, platform::to_valid_utf8(root), kSettingsDbName));
  std::string out = "sqlite:";
  for (const char c : file) {
    switch (c) {
      // A literal percent sign is encoded too, so that a folder named "a%3F" is not read back as
      // "a?". It becomes "a%253F".
      case '%':
        out += "%25";
        break;
      case '?':
        out += "%3F";
        break;
      case '#':
        out += "%23";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// White space is trimmed once, before the quotes. A space inside the quotes therefore stays, and a
// value of quote, space, D:\Pos, quote ends up not absolute.
OverrideCandidate read_override(const std::optional<std::string>& raw, PathStyle style) {
  if (!raw) return {};
  // Held in a local because the trimmed view below points into it.
  const std::string valid = platform::to_valid_utf8(*raw);
  std::string_view text = trim_unicode_space(valid);
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  // Blank or quotes-only values count as unset, so the caller logs nothing about them.
  if (text.empty()) return {};
  std::string stripped = platform::strip_verbatim_prefix(style, text);
  if (!platform::is_absolute(style, stripped)) {
    return {OverrideCandidate::Kind::NotAbsolute, std::string(text)};
  }
  return {OverrideCandidate::Kind::Folder, std::move(stripped)};
}

// Works on the text alone, without touching the disk. For "/opt/pos/quenzo" the last name is cut
// off, leaving "/opt/pos/", and then the trailing separator goes.
std::optional<std::string> exe_dir(const platform::PlatformFacts& facts) {
  const PathStyle style = facts.path_style();
  const auto exe = facts.executable_path();
  if (!exe) return std::nullopt;
  const auto names = platform::path_names(style, *exe);
  if (names.empty()) return std::nullopt;
  const auto is_sep = [style](char c) {
    return c == '/' || (style == PathStyle::Windows && c == '\\');
  };
  // Trailing separators go first, so that the last name sits at the very end and can be cut by its
  // length.
  std::string_view text = *exe;
  while (!text.empty() && is_sep(text.back())) text.remove_suffix(1);
  text.remove_suffix(names.back().size());
  // Separators go too, but not the root's own ("/", "C:\").
  const std::size_t keep = platform::path_prefix_text(style, *exe).size() + 1;
  while (text.size() > keep && is_sep(text.back())) text.remove_suffix(1);
  // A bare file name such as "quenzo.exe" leaves nothing and has no known folder.
  if (text.empty()) return std::nullopt;
  std::string folder = platform::strip_verbatim_prefix(style, text);
  if (!platform::is_absolute(style, folder)) return std::nullopt;
  return folder;
}

// The first rule that fails supplies the reason, so the order of the checks decides which text the
// log shows.
std::optional<std::string> portable_decline_reason(std::string_view exe_folder,
                                                   const platform::PlatformFacts& facts) {
  const PathStyle style = facts.path_style();
  switch (platform::path_prefix(style, exe_folder)) {
    case platform::PathPrefix::None:
      return "not an absolute disk path";
    case platform::PathPrefix::Other:
      return "network or device path";
    case platform::PathPrefix::Disk:
      break;
  }
  if (!facts.is_local_disk(std::string(exe_folder))) {
    return "volume is not a fixed or removable disk";
  }
  for (const auto& root : facts.install_roots()) {
    // An empty entry names no folder and is skipped.
    if (!root.empty() && platform::path_within(style, exe_folder, root)) {
      return "install root excluded (Program Files / Windows)";
    }
  }
  const auto names = platform::path_names(style, exe_folder);
  // The names are compared exactly, so "Target\Release" does not match this rule.
  const bool tool_output = names.size() >= 2 &&
                           (names.back() == "release" || names.back() == "debug") &&
                           names[names.size() - 2] == "target";
  if (tool_output || facts.is_in_build_tree(std::string(exe_folder))) {
    return "the executable runs from a build output folder";
  }
  // The size is in bytes, not characters: 150 bytes pass and 151 are refused.
  if (exe_folder.size() > 150) return "path too long for pb_data/storage";
  return std::nullopt;
}

// Expects the folder to exist and does not create it. Returns nothing on success.
std::optional<std::string> write_probe(const fs::path& folder) {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  // Process id and clock keep probes of different processes and moments apart. A clock before 1970
  // is clamped to 0, which keeps a minus sign out of the name.
  const fs::path file =
      folder / fmt::format("{}{}-{}.tmp", kWriteProbePrefix, ::getpid(), nanos < 0 ? 0 : nanos);
  int err = 0;
  // O_EXCL makes the open fail rather than write into a file that already exists.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    err = errno;
  } else {
    std::string_view bytes = "quenzo";
    while (!bytes.empty() && err == 0) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      // An interrupted write leaves err at 0, so the loop tries the same bytes again.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A write of zero bytes sets no errno, so EIO stands in for it and ends the loop.
        err = n < 0 ? errno : EIO;
      } else {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      }
    }
    // Some file systems report a full disk or an I/O error only when the data is flushed.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    ::close(fd);
  }
  ::unlink(file.c_str());
  if (err != 0) return fmt::format("{} is not writable: {}", text_of(folder), std::strerror(err));
  return std::nullopt;
}

// One of the three files is enough. The stamp is not considered, which lets older, unstamped
// folders be recognised.
bool is_data_folder(const fs::path& folder) {
  return is_file_following_links(folder / "pb_data" / "data.db") ||
         is_file_following_links(folder / kSettingsDbName) ||
         is_file_following_links(folder / "app_mode.json");
}

DataRootInfo resolve_data_root(const platform::PlatformFacts& facts) {
  const PathStyle style = facts.path_style();

  // Affects the reported source and note only when neither the override nor the portable folder
  // wins.
  bool degraded = false;
  std::string legacy;
  if (auto dir = facts.app_data_dir(); dir && platform::is_absolute(style, *dir)) {
    legacy = *dir;
  } else {
    degraded = true;
    log_error(kTarget,
              "[paths] the application-data folder is not available \xE2\x80\x94 falling back to "
              "an environment-derived path");
    if (auto env_dir = facts.env_app_data_dir();
        env_dir && platform::is_absolute(style, *env_dir)) {
      legacy = *env_dir;
    } else if (auto exe = exe_dir(facts)) {
      // This is the same folder as the portable candidate, so path and legacy_path can be equal in
      // the result.
      legacy = platform::join_path(style, *exe, kPortableFolder);
    } else if (auto cwd = facts.current_dir()) {
      legacy = platform::join_path(style, *cwd, "quenzo_data");
    } else {
      legacy = platform::join_path(style, ".", "quenzo_data");
    }
  }

  const auto candidate = read_override(facts.env(std::string(kOverrideVariable)), style);
  if (candidate.kind == OverrideCandidate::Kind::NotAbsolute) {
    log_error(
        kTarget,
        fmt::format("[paths] QUENZO_DATA_DIR is not an absolute path \xE2\x80\x94 ignored: {}",
                    candidate.text));
  } else if (candidate.kind == OverrideCandidate::Kind::Folder) {
    const fs::path folder(candidate.text);
    std::error_code ec;
    // Missing parents are created as well, and the probe then shows whether the folder can really
    // be written.
    fs::create_directories(folder, ec);
    std::optional<std::string> failure;
    if (ec) {
      failure = ec.message();
    } else {
      failure = write_probe(folder);
    }
    if (failure) {
      log_error(kTarget, fmt::format("[paths] QUENZO_DATA_DIR is unusable \xE2\x80\x94 ignored: {}",
                                     *failure));
    } else {
      // Returns before the per-user folder is created, so an override leaves no trace there.
      return {folder, DataRootSource::EnvOverride, fs::path(legacy), "QUENZO_DATA_DIR override"};
    }
  }

  if (auto exe = exe_dir(facts); !exe) {
    log_warn(kTarget,
             "[paths] could not resolve the executable directory \xE2\x80\x94 portable declined");
  } else if (auto reason = portable_decline_reason(*exe, facts)) {
    log_info(kTarget, fmt::format("[paths] portable declined: {}", *reason));
  } else {
    const fs::path portable(platform::join_path(style, *exe, kPortableFolder));
    // On failure the text goes to the log and the per-user folder is used instead.
    const auto engaged = engage_portable(fs::path(*exe), portable, fs::path(legacy), facts);
    if (engaged.ok) return {portable, DataRootSource::Portable, fs::path(legacy), engaged.text};
    log_error(kTarget, fmt::format("[paths] portable could not engage, staying on AppData: {}",
                                   engaged.text));
  }

  std::error_code ec;
  fs::create_directories(fs::path(legacy), ec);
  // A failure is logged but does not change the answer, so callers can receive a folder that does
  // not exist.
  if (ec) {
    log_error(kTarget, fmt::format("[paths] could not create {}: {}",
                                   platform::to_valid_utf8(legacy), ec.message()));
  }
  if (degraded) {
    return {fs::path(legacy), DataRootSource::Degraded, fs::path(legacy),
            std::string(kDegradedNote)};
  }
  return {fs::path(legacy), DataRootSource::AppData, fs::path(legacy), ""};
}

// The environment is read during the first call, so QUENZO_DATA_DIR must be set before then; later
// changes have no effect.
const DataRootInfo& data_root() {
  // Never destroyed: detached workers (the log clean-up) may still read it while the program exits.
  static const DataRootInfo* info = new DataRootInfo(resolve_data_root(platform::linux_facts()));
  return *info;
}

nlohmann::ordered_json get_data_root_info() { return data_root_info_json(data_root()); }

std::string get_settings_db_url() {
  return settings_db_url(PathStyle::Posix, data_root().path.string());
}

}  // namespace quenzo
