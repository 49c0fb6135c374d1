/*
 * Both commands take the same way: target_path turns the arguments into a full path, then write
 * checks that path against the scope and stores the bytes. A bad or missing base folder is
 * reported by an exception, a refused or failed write by a failure reply.
 */
#include "src/bridge/plugin_fs.h"

#include <fmt/format.h>

#include <stdexcept>

#include "src/bridge/fs_scope.h"
#include "src/core/atomic_file.h"

namespace quenzo::bridge {
namespace {

namespace fs = std::filesystem;

// A relative path names an entry of its base folder ("Temp" or "Download").
fs::path target_path(const BridgeHost& host, const Args& args, const std::string& default_base) {
  const fs::path path = args.text("path");
  // An absolute path ignores baseDir; whether it may be written is decided later by
  // check_fs_write.
  if (path.is_absolute()) return path;
  const std::string base = args.optional_text("baseDir").value_or(default_base);
  const Folder* folder = nullptr;
  if (base == "Temp") folder = &host.folders.temp;
  if (base == "Download") folder = &host.folders.download;
  // write_file has an empty default base, so a relative path without baseDir ends here with
  // "(none)".
  if (!folder || !*folder) {
    throw std::invalid_argument(
        fmt::format("Cannot write {}: base folder {} is not one of Temp, Download", path.string(),
                    base.empty() ? "(none)" : base));
  }
  const fs::path root = (*folder)();
  std::error_code ec;
  // Checked here so that the error names the missing folder; the scope check would only say that
  // the write is not allowed.
  if (!fs::is_directory(root, ec)) {
    throw std::runtime_error(fmt::format("Cannot write {}: the {} folder {} does not exist",
                                         path.string(), base == "Temp" ? "temporary" : "Downloads",
                                         root.string()));
  }
  // The result can still hold "..": "../x.json" is joined to the folder as it is and then refused
  // by check_fs_write.
  return root / path;
}

Reply write(const BridgeHost& host, const fs::path& file, std::string_view bytes) {
  // The check must come before the write, so that a refused path leaves nothing on disk.
  if (auto refusal = check_fs_write(file, host.folders)) return Reply::failure(*refusal);
  if (auto error = write_file_atomic(file, bytes)) {
    return Reply::failure(fmt::format("Cannot write {}: {}", file.string(), *error));
  }
  return Reply::success();
}

}  // namespace

void register_fs_plugin(BridgeHost& host) {
  register_command(
      host.registry, plugin_command("fs", "write_file"), Kind::Task,
      {{"path", ArgKind::Text}, {"data", ArgKind::Bytes}, {"baseDir", ArgKind::OptionalText}},
      [&host](const Args& args, const CallContext&) {
        return write(host, target_path(host, args, ""), args.bytes("data"));
      });
  register_command(
      host.registry, plugin_command("fs", "write_text_file"), Kind::Task,
      {{"path", ArgKind::Text}, {"contents", ArgKind::Text}, {"baseDir", ArgKind::OptionalText}},
      [&host](const Args& args, const CallContext&) {
        return write(host, target_path(host, args, "Download"), args.text("contents"));
      });
}

}  // namespace quenzo::bridge
