/*
 * Turns a package that was staged earlier into the installed program, or refuses it and puts the
 * old entries back. The start-up function finds the staging folder and the executable's folder and
 * hands both to apply_staged_update. That function runs in a fixed order: marker file, key,
 * signature, unpacking into the staging folder, then a swap by renames. Nothing in the install
 * folder changes until the whole package has been unpacked, and each refusal made there also
 * empties the staging area.
 */
#include "src/backup/update_apply.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "src/backup/update_signature.h"
#include "src/config/app_config.h"
#include "src/core/log.h"

namespace quenzo::backup {

namespace fs = std::filesystem;

namespace {

// The relative path of a tar entry, or nothing when it is absolute or climbs out.
std::optional<fs::path> safe_relative(const std::string& name) {
  // Components are checked one by one: "./lib//a.so" becomes "lib/a.so", while "lib/../a.so" is
  // refused even though it would stay inside. A trailing slash yields an empty last component,
  // which is skipped.
  const fs::path path(name);
  if (name.empty() || path.is_absolute()) return std::nullopt;
  fs::path out;
  for (const auto& part : path) {
    if (part == "..") return std::nullopt;
    if (part == "." || part.empty()) continue;
    out /= part;
  }
  return out;
}

// Returns nothing on success and the reason otherwise. It stops at the first bad entry and leaves
// what is already unpacked for the caller to discard.
std::optional<std::string> unpack_package(const fs::path& package, const fs::path& target) {
  std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                archive_read_free);
  archive* a = reader.get();
  archive_read_support_filter_all(a);
  archive_read_support_format_tar(a);
  archive_read_support_format_zip(a);
  if (archive_read_open_filename(a, package.c_str(), 64 * 1024) != ARCHIVE_OK) {
    return fmt::format("cannot open the update package: {}", archive_error_string(a));
  }
  archive_entry* entry = nullptr;
  for (;;) {
    const int rc = archive_read_next_header(a, &entry);
    if (rc == ARCHIVE_EOF) return std::nullopt;
    // libarchive's codes fall as they get worse, so a mere warning passes and the entry is still
    // used.
    if (rc < ARCHIVE_WARN) {
      return fmt::format("cannot unpack the update package: {}", archive_error_string(a));
    }
    const std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
    const auto relative = safe_relative(name);
    if (!relative) return fmt::format("the update package entry \"{}\" leads outside", name);
    const auto type = archive_entry_filetype(entry);
    // A hard link can carry the type of a regular file, so it is tested separately. Refusing links
    // also means that no later entry can be written through one created by an earlier entry.
    if (archive_entry_hardlink(entry) || (type != AE_IFREG && type != AE_IFDIR)) {
      return fmt::format("the update package entry \"{}\" is not a plain file", name);
    }
    const fs::path destination = target / *relative;
    std::error_code ec;
    if (type == AE_IFDIR) {
      fs::create_directories(destination, ec);
      if (ec) return fmt::format("cannot unpack the update package: {}", ec.message());
      continue;
    }
    // Archives need not list a folder before the files in it.
    fs::create_directories(destination.parent_path(), ec);
    if (ec) return fmt::format("cannot unpack the update package: {}", ec.message());
    // Only the owner's execute bit is taken over: 0775 becomes 0755, 0600 becomes 0644, and bits
    // such as setuid are dropped.
    const mode_t mode = (archive_entry_perm(entry) & 0100) ? 0755 : 0644;
    // O_EXCL makes a second entry with the same path fail instead of overwriting the first.
    const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return fmt::format("cannot unpack the update package: {}", std::strerror(errno));
    const int written = archive_read_data_into_fd(a, fd);
    // The data is flushed to disk here, before the later renames put the file in place.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (written != ARCHIVE_OK || !synced) {
      return fmt::format("cannot unpack the update package: {}",
                         written != ARCHIVE_OK ? archive_error_string(a) : std::strerror(errno));
    }
  }
}

std::optional<std::string> read_small_file(const fs::path& file, std::string& out) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return std::string(std::strerror(errno));
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  std::fclose(f);
  return std::nullopt;
}

// The marker goes first, so if the clean-up is cut short the remaining files no longer count as a
// staged update. Errors are ignored.
void discard(const fs::path& staging) {
  std::error_code ec;
  for (const char* name : {"pending.json", "package", "package.minisig"}) {
    fs::remove(staging / name, ec);
  }
  fs::remove_all(staging / "unpacked", ec);
  fs::remove_all(staging / "previous", ec);
}

}  // namespace

// rfind with position 0 tests for a prefix, so "data.mig_17" is kept while "data.db" belongs to
// the package.
bool is_kept_beside_executable(const std::string& name) {
  return name == "data" || name == "data.mig.lock" || name.rfind("data.mig_", 0) == 0 ||
         name == ".migration_failed";
}

StagedUpdateOutcome apply_staged_update(const fs::path& staging, const fs::path& install_dir,
                                        const UpdaterSettings& settings) {
  std::error_code ec;
  // install_update writes this marker as its last step; only its presence counts here, its content
  // is not read.
  if (!fs::exists(staging / "pending.json", ec)) return {};
  // Discarding the staged files keeps a refused package from being tried again at the next start.
  auto refuse = [&staging](std::string why) {
    log_error("updater", fmt::format("staged update refused: {}", why));
    discard(staging);
    return StagedUpdateOutcome{StagedUpdate::Refused, std::move(why)};
  };
  if (settings.pubkey.empty()) {
    return refuse("no update public key is configured, so no update can be installed");
  }
  std::string signature;
  if (auto error = read_small_file(staging / "package.minisig", signature)) {
    return refuse(fmt::format("the staged update has no signature: {}", *error));
  }
  // Verified again because the files have lain on disk since install_update checked them.
  if (auto refused = verify_minisign(staging / "package", signature, settings.pubkey)) {
    return refuse(*refused);
  }
  const fs::path unpacked = staging / "unpacked";
  const fs::path previous = staging / "previous";
  // Leftovers of an interrupted run would make the exclusive creates fail and could block the
  // renames into previous.
  fs::remove_all(unpacked, ec);
  fs::remove_all(previous, ec);
  fs::create_directories(unpacked, ec);
  fs::create_directories(previous, ec);
  fs::permissions(unpacked, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) return refuse(fmt::format("cannot create the unpack folder: {}", ec.message()));
  if (auto error = unpack_package(staging / "package", unpacked)) return refuse(*error);

  // Each top-level entry: the old one moves aside, the new one takes its place; the first
  // failure puts back everything moved so far.
  std::vector<std::pair<std::string, bool>> swapped;  // name, whether an old one was moved
  auto roll_back = [&] {
    std::error_code e;
    // Undone in reverse order. The new entry is removed first, because a folder cannot be renamed
    // onto one that is not empty.
    for (auto it = swapped.rbegin(); it != swapped.rend(); ++it) {
      fs::remove_all(install_dir / it->first, e);
      if (it->second) fs::rename(previous / it->first, install_dir / it->first, e);
    }
  };
  for (const auto& item : fs::directory_iterator(unpacked, ec)) {
    const std::string name = item.path().filename().string();
    // A "data" entry in the package is passed over; it stays in unpacked and goes when staging is
    // discarded.
    if (is_kept_beside_executable(name)) continue;
    // symlink_status looks at the entry itself, so a dangling link also counts as present and is
    // moved aside.
    const bool had_old = fs::exists(fs::symlink_status(install_dir / name, ec));
    if (had_old) {
      fs::rename(install_dir / name, previous / name, ec);
      if (ec) {
        roll_back();
        return refuse(fmt::format("cannot move {} aside: {}", name, ec.message()));
      }
    }
    // Recorded before the new entry is placed, so that a failure of the next rename still brings
    // the old one back.
    swapped.emplace_back(name, had_old);
    fs::rename(item.path(), install_dir / name, ec);
    if (ec) {
      roll_back();
      return refuse(fmt::format("cannot put {} in place: {}", name, ec.message()));
    }
  }
  // If the folder cannot be opened the loop body does not run, and the error is first seen here.
  if (ec) {
    roll_back();
    return refuse(fmt::format("cannot read the unpacked update: {}", ec.message()));
  }
  discard(staging);
  log_info("updater", "staged update applied");
  return {StagedUpdate::Applied, {}};
}

StagedUpdateOutcome apply_staged_update_at_start(const fs::path& data_root) {
  const fs::path staging = update_staging_dir(data_root);
  std::error_code ec;
  if (!fs::exists(staging / "pending.json", ec)) return {};
  // The link gives the running binary's real path, whatever the working directory or the command
  // used to start it.
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    log_error("updater", fmt::format("staged update not applied: {}", ec.message()));
    // Unlike a refusal in apply_staged_update, this leaves the staged files, so a later start can
    // try again.
    return {StagedUpdate::Refused, ec.message()};
  }
  // The key is the only setting that apply_staged_update reads.
  UpdaterSettings settings;
  settings.pubkey = config::app_config().update_pubkey;
  return apply_staged_update(staging, executable.parent_path(), settings);
}

}  // namespace quenzo::backup
