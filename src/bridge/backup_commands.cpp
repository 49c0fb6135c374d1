/*
 * Puts the backup, restore, automatic-backup and review-record commands into the host's registry,
 * and builds the ExitFlow used when the application closes. The handlers hand their arguments to
 * the backup code and turn its variant or optional error into a Reply. Several of them share the
 * restore_paths() record: the pickers and a successful finalize_backup add to it, while
 * restore_backup, set_auto_backup_config and set_review_state consult it before acting. A path
 * therefore has to be picked or written before the page can name it there. The lambdas refer to
 * the host, so it must outlive whatever holds them.
 */
#include "src/bridge/backup_commands.h"

#include <fmt/format.h>

#include <limits>

#include "src/backup/admin_calls.h"
#include "src/backup/data_copy.h"
#include "src/backup/folder_copy.h"
#include "src/backup/operation_lock.h"
#include "src/backup/qbk_archive.h"
#include "src/backup/restore.h"
#include "src/backup/restore_journal.h"
#include "src/backup/restore_paths.h"
#include "src/backup/review_state.h"
#include "src/core/host_text.h"
#include "src/data_root/app_mode.h"
#include "src/data_root/platform_facts.h"
#include "src/data_server/launcher.h"

namespace quenzo::bridge {
namespace {

// Tests the fields in a fixed order and answers the first problem, or nullopt when the handler may
// read them all. The handler converts the fields with get<>, which throws on a wrong type, so a
// field added there needs its check here. An empty text passes, as only presence and type are
// tested.
std::optional<std::string> check_finalize_args(const json& args) {
  static constexpr const char* kTexts[] = {"targetFolder", "outName", "backupFile", "createdAt",
                                           "pbVersion"};
  for (const char* key : kTexts) {
    const auto it = args.find(key);
    if (it == args.end()) return fmt::format("missing field `{}`", key);
    if (!it->is_string()) return describe_mismatch(*it, "a string");
  }
  // counts is copied into the request as raw JSON, so its presence is enough and a null passes
  // too.
  if (!args.contains("counts")) return std::string("missing field `counts`");
  const auto total = args.find("totalRecords");
  if (total == args.end()) return std::string("missing field `totalRecords`");
  // nlohmann holds a parsed non-negative integer as unsigned and also calls it an integer, so the
  // upper bound has to be tested before the next check. 9223372036854775807 passes;
  // 9223372036854775808 would get through is_number_integer and not fit the std::int64_t the
  // handler reads.
  if (total->is_number_unsigned() &&
      total->get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return describe_mismatch(*total, "i64");
  // A number written with a fraction is a float to nlohmann, so 7.0 is refused just as 12.5 is.
  if (!total->is_number_integer()) return describe_mismatch(*total, "i64");
  return std::nullopt;
}

// `code` names the failure for the page when the text has no code of its own.
Reply manifest_reply(const std::variant<backup::Manifest, std::string>& outcome,
                     std::string_view code) {
  // get_if answers null when the variant holds the manifest, so past this return std::get cannot
  // throw.
  if (const auto* error = std::get_if<std::string>(&outcome))
    return Reply::failure(coded_text(code, *error));
  return Reply::success(json(backup::manifest_record(std::get<backup::Manifest>(outcome))));
}

// What the page needs to say how much room a backup lacks, in the owner's language.
json shortfall_record(const backup::BackupRoomShortfall& shortfall) {
  // The sizes stay plain byte counts, leaving units and wording to the page. needed is the backup
  // plus the margin, and missing is needed minus free: one byte short gives missing_bytes 1.
  // Whatever is not Data is reported as backup_folder, so a further BackupDisk value would need
  // its own case.
  return {{"disk", shortfall.disk == backup::BackupDisk::Data ? "data" : "backup_folder"},
          {"needed_bytes", shortfall.room.needed},
          {"free_bytes", shortfall.room.free},
          {"missing_bytes", shortfall.room.missing()},
          {"backup_bytes", shortfall.room.bytes},
          {"margin_bytes", shortfall.room.margin()}};
}

// The optional is filled in both cases: an absent path becomes a JSON null inside it, which is why
// the pickers dereference the result without a test. The text goes through to_valid_utf8 because a
// file name can hold bytes that are not UTF-8, and dump() throws on those by default.
std::optional<json> path_or_null(const std::optional<std::filesystem::path>& path) {
  if (!path) return json(nullptr);
  return json(platform::to_valid_utf8(path->string()));
}

}  // namespace

// In this function the handlers that archive, copy, restore or open a dialog are Kind::Task, and
// those that read or write a small record are Kind::Inline. A new command that may take long
// belongs with the tasks.
void register_backup_commands(BridgeHost& host) {
  // A lambda rather than a stored path, so each call asks the host for the data root as it is
  // then. Handlers capture it by value, since this local is gone by the time they run.
  auto root = [&host] { return host.folders.data_root(); };

  register_command(
      host.registry, "finalize_backup", Kind::Task,
      {{"args", ArgKind::Record, check_finalize_args}},
      [&host, root](const Args& args, const CallContext&) {
        // Without the lock the command answers kBusyText at once. The guard lives to the end of
        // the body, so it covers both the writing of the archive and the recording of its path.
        const auto lock = backup::try_operation_lock();
        if (!lock.owns_lock()) return Reply::failure(std::string(backup::kBusyText));
        const json& a = args.value("args");
        backup::ArchiveRequest request;
        request.data_root = root();
        request.target_folder = a["targetFolder"].get<std::string>();
        request.out_name = a["outName"].get<std::string>();
        request.backup_file = a["backupFile"].get<std::string>();
        request.created_at = a["createdAt"].get<std::string>();
        request.pb_version = a["pbVersion"].get<std::string>();
        request.counts = a["counts"];
        request.total_records = a["totalRecords"].get<std::int64_t>();
        request.app_version = host.identity.version;
        auto outcome = backup::write_qbk_archive(request);
        // Only a success is recorded. The name comes from the manifest and not from outName,
        // because the two differ: closing is written as closing.qbk. This record is what later
        // lets set_review_state take the file as a return point.
        if (const auto* manifest = std::get_if<backup::Manifest>(&outcome))
          backup::restore_paths().remember_written(request.target_folder / manifest->file_name);
        return manifest_reply(outcome, "backup_failed");
      });

  // Asked before the data server writes its archive: a disk without room for the archive and
  // the file keeps what room it has for the sales.
  register_command(host.registry, "check_backup_room", Kind::Task,
                   {{"targetFolder", ArgKind::Text}}, [root](const Args& args, const CallContext&) {
                     const std::filesystem::path folder = args.text("targetFolder");
                     std::error_code ec;
                     // The error_code overload answers false for a folder that is missing or
                     // cannot be examined, where the other one could throw, so ec itself needs no
                     // look.
                     if (!std::filesystem::is_directory(folder, ec))
                       return Reply::failure(std::string(backup::kNoBackupFolderText));
                     // Enough room is a success with a null value, and too little room is a
                     // success as well, with the sizes as its value. Only a missing folder is a
                     // failure, so the page has to look at the value and not just at ok.
                     const auto shortfall = backup::backup_room_shortfall(root(), folder);
                     if (!shortfall) return Reply::success();
                     return Reply::success(shortfall_record(*shortfall));
                   });

  register_command(host.registry, "validate_backup", Kind::Task, {{"qbkPath", ArgKind::Text}},
                   [](const Args& args, const CallContext&) {
                     // A good archive answers the same manifest record that finalize_backup gave
                     // when it wrote the file.
                     return manifest_reply(backup::open_and_check_archive(args.text("qbkPath")),
                                           "backup_unreadable");
                   });

  register_command(host.registry, "restore_backup", Kind::Task, {{"qbkPath", ArgKind::Text}},
                   [&host, root](const Args& args, const CallContext&) {
                     const std::filesystem::path qbk = args.text("qbkPath");
                     // Tested before the RestoreHost is put together, so a refused path never gets
                     // near the hooks that stop and launch the server.
                     if (!backup::restore_paths().allows(qbk, root()))
                       return Reply::failure(std::string(backup::kRestorePathRefusedText));
                     backup::RestoreHost restore;
                     restore.data_root = root();
                     restore.temp_dir = host.folders.temp();
                     restore.port = data_server_port();
                     // This hook and the next look up host.state when they run, and do nothing
                     // without one. Both use the same child_process, so the server that is stopped
                     // and the one launched afterwards are tracked in one place.
                     restore.stop_server = [&host] {
                       if (host.state) stop_pocketbase(host.state->child_process);
                     };
                     restore.launch_server = [&host] {
                       if (host.state) launch(app_launch_context(host.state->child_process));
                     };
                     // Progress comes as ordered_json while emit_event takes json. Dumping and
                     // parsing again converts between the two types; the keys lose their original
                     // order on the way.
                     restore.emit_progress = [&host](const nlohmann::ordered_json& progress) {
                       host.emit_event("backup-progress", json::parse(progress.dump()));
                     };
                     // Needs restore.data_root, set above, for the pb_data path, and has to come
                     // before restore_backup, which is given the finished RestoreHost.
                     backup::add_restore_guards(
                         restore, qbk, {superuser_credentials(), restore.data_root / "pb_data"});
                     auto outcome = backup::restore_backup(restore, qbk);
                     if (const auto* error = std::get_if<std::string>(&outcome))
                       return Reply::failure(coded_text("restore_failed", *error));
                     return Reply::success(json(
                         backup::restore_result_json(std::get<backup::RestoreResult>(outcome))));
                   });

  register_command(host.registry, "get_auto_backup_config", Kind::Inline, {},
                   [root](const Args&, const CallContext&) {
                     // With nothing stored yet the page reads enabled true and an empty folder.
                     return Reply::success(json(
                         backup::auto_backup_config_json(backup::read_auto_backup_config(root()))));
                   });
  register_command(host.registry, "set_auto_backup_config", Kind::Inline,
                   {{"enabled", ArgKind::Boolean}, {"folder", ArgKind::Text}},
                   [root](const Args& args, const CallContext&) {
                     // The folder is the one on record or one the user just picked: a backup
                     // folder's files are restored on the page's word, so the page alone
                     // cannot name one.
                     const std::string& folder = args.text("folder");
                     const std::string stored = backup::read_auto_backup_config(root()).folder;
                     // A folder of blanks alone names none and needs no permission, so the page
                     // can clear the setting. Otherwise the text is compared exactly, without
                     // trimming: with /b on record, /b passes at once, while /b/ differs and has
                     // to be a picked folder.
                     if (folder.find_first_not_of(" \t\r\n") != std::string::npos &&
                         folder != stored && !backup::restore_paths().picked_folder(folder)) {
                       return Reply::failure(std::string(backup::kBackupFolderRefusedText));
                     }
                     // The write answers a text only when it fails; an empty optional is the
                     // success.
                     if (auto error = backup::write_auto_backup_config(
                             root(), {args.boolean("enabled"), folder})) {
                       return Reply::failure(coded_text("auto_backup_config_failed", *error));
                     }
                     return Reply::success();
                   });
  register_command(host.registry, "take_auto_backup_result", Kind::Inline, {},
                   [root](const Args&, const CallContext&) {
                     return Reply::success(json(backup::take_auto_backup_result(root())));
                   });

  // Told on the dashboard until a member who manages backups has seen them there.
  register_command(host.registry, "get_backup_notices", Kind::Inline, {},
                   [root](const Args&, const CallContext&) {
                     return Reply::success_in_order(backup::backup_notices(root()));
                   });
  register_command(host.registry, "backup_notices_seen", Kind::Inline, {},
                   [root](const Args&, const CallContext&) {
                     // Forgetting is a command of its own, so the page decides when the notices
                     // count as seen, once it has shown them.
                     backup::forget_backup_notices(root());
                     return Reply::success();
                   });

  register_command(host.registry, "take_restore_recovery", Kind::Inline, {},
                   [root](const Args&, const CallContext&) {
                     return Reply::success(json(backup::take_restore_recovery(root())));
                   });

  register_command(host.registry, "get_review_state", Kind::Inline, {},
                   [root](const Args&, const CallContext&) {
                     return Reply::success(json(backup::get_review_state(root())));
                   });
  register_command(host.registry, "set_review_state", Kind::Inline,
                   {{"reviewing", ArgKind::Boolean},
                    {"exerciseName", ArgKind::Text},
                    {"returnQbkPath", ArgKind::Text}},
                   [root](const Args& args, const CallContext&) {
                     // The return point is restored without a PIN: only a backup this host
                     // wrote qualifies.
                     if (args.boolean("reviewing") &&
                         !backup::restore_paths().wrote(args.text("returnQbkPath"))) {
                       return Reply::failure(std::string(backup::kReturnPointRefusedText));
                     }
                     // Reached only after the return point has passed, so a refused call leaves
                     // the stored record as it was.
                     if (auto error = backup::set_review_state(
                             root(), {args.boolean("reviewing"), args.text("exerciseName"),
                                      args.text("returnQbkPath")})) {
                       return Reply::failure(coded_text("review_state_failed", *error));
                     }
                     return Reply::success();
                   });
  register_command(host.registry, "clear_review_state", Kind::Inline, {},
                   [root](const Args&, const CallContext&) {
                     backup::clear_review_state(root());
                     return Reply::success();
                   });

  register_command(
      host.registry, "backup_databases", Kind::Task, {}, [root](const Args&, const CallContext&) {
        auto outcome = backup::backup_databases(root(), backup::unix_seconds_now());
        if (const auto* error = std::get_if<std::string>(&outcome))
          return Reply::failure(coded_text("backup_failed", *error));
        // The value is the path of the folder holding the copies, made valid UTF-8 for the same
        // reason as in path_or_null.
        return Reply::success(
            platform::to_valid_utf8(std::get<std::filesystem::path>(outcome).string()));
      });

  register_command(host.registry, "pick_backup_folder", Kind::Task, {},
                   [&host](const Args&, const CallContext&) {
                     // Without a dialog service the answer is the same null that a cancelled
                     // dialog gives, so the page has one case to handle.
                     if (!host.dialogs) return Reply::success();
                     const auto picked = host.dialogs->pick_folder("");
                     // Recorded before the reply goes out, so set_auto_backup_config can accept
                     // the folder as soon as the page knows it. A cancelled dialog records
                     // nothing.
                     if (picked) backup::restore_paths().remember_folder(*picked);
                     return Reply::success(*path_or_null(picked));
                   });
  register_command(
      host.registry, "pick_backup_file", Kind::Task, {}, [&host](const Args&, const CallContext&) {
        if (!host.dialogs) return Reply::success();
        const auto picked = host.dialogs->pick_file("", FileFilter{"Quenzo Backup", {"qbk"}});
        // Recorded with remember and not remember_written, since the user chose this file and the
        // host did not write it. The review's return point asks for a written one.
        if (picked) backup::restore_paths().remember(*picked);
        return Reply::success(*path_or_null(picked));
      });
}

// Some values are read now and some when the flow runs. The data root and the version are copied
// here, so folders.data_root must be wired before this call: an empty std::function throws when
// called. The state, the dialogs and post_to_main are looked up at each use and may be set later.
backup::ExitFlow app_exit_flow(BridgeHost& host, std::function<void()> hide_window,
                               std::function<void()> exit_app) {
  backup::ExitFlow flow;
  flow.is_server = [&host] {
    return is_server_terminal(host.state ? &host.state->server_mode : nullptr);
  };
  flow.data_root = host.folders.data_root();
  flow.pick_folder = [&host]() -> std::optional<std::filesystem::path> {
    if (!host.dialogs) return std::nullopt;
    return host.dialogs->pick_folder("");
  };
  // The lambda owns the moved callback and posts a copy of it, so it can be called more than once
  // and a posted job does not depend on the flow still being there. exit_app works the same way.
  flow.hide_window = [&host, hide = std::move(hide_window)] { host.post_to_main(hide); };
  flow.exit_app = [&host, exit = std::move(exit_app)] { host.post_to_main(exit); };
  // Holds copies of the data root and the version and no reference to the host. The credentials
  // are asked for only when the backup runs, and the folder comes from the flow.
  flow.back_up = [data_root = flow.data_root,
                  version = host.identity.version](const std::string& folder) {
    backup::ExitBackupSettings settings;
    settings.data_root = data_root;
    settings.folder = folder;
    settings.credentials = superuser_credentials();
    settings.app_version = version;
    backup::run_exit_backup(settings);
  };
  return flow;
}

}  // namespace quenzo::bridge
