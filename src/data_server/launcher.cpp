/*
 * Brings up the PocketBase server in the background and restarts it when it ends on its own.
 * launch prepares the folders and starts a detached thread in run_sequence, which migrates the
 * database, upserts the superuser, spawns the server, stores its handle in the ChildProcess slot
 * and stays to log its output. If that server ends while its handle is still in the slot,
 * launch_again pauses and calls launch again, for a limited number of tries. stop_pocketbase
 * empties the slot and raises two counters, one checked by a sequence before it serves, the other
 * by a restart after its pause.
 */
#include "src/data_server/launcher.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "src/backup/admin_calls.h"
#include "src/backup/restore_journal.h"
#include "src/core/log.h"
#include "src/data_root/paths.h"
#include "src/data_root/platform_facts.h"
#include "src/data_server/child_process.h"

namespace quenzo {
namespace {

constexpr char kTarget[] = "app_lib::pocketbase_launcher";

std::atomic<std::uint16_t> g_port{8090};

// The steps before serving end within these: a hung step is killed so that it neither holds
// the steps lock nor blocks every later start.
std::atomic<std::int64_t> g_migrate_limit_ms{5 * 60 * 1000};
std::atomic<std::int64_t> g_superuser_limit_ms{60 * 1000};

// Whole seconds are shown as such: 300000 gives "300 s", while 250 gives "250 ms".
std::string limit_text(std::int64_t ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Launches are serialised: a sequence holds this from its probe until its server is stored, so
// two sequences never migrate one database at once or race for the port.
std::mutex g_sequence_mutex;
// Bumped by every stop: a sequence started before it must not serve afterwards.
std::atomic<std::uint64_t> g_stop_generation{0};
// Sequences started whose thread has not yet taken the steps lock: a wait for the steps must not
// pass before such a thread has even begun.
std::atomic<int> g_sequences_starting{0};

// The watcher's restarts: the pause before each try, and how long a server must have served
// for its end to start the count afresh.
std::mutex g_watch_mutex;
std::vector<std::chrono::milliseconds> g_restart_pauses{
    std::chrono::seconds(2), std::chrono::seconds(10), std::chrono::seconds(30)};
std::chrono::milliseconds g_served_long_enough = std::chrono::minutes(1);
// Tries used since the last launch that was asked for or the last server that served long enough;
// guarded by g_watch_mutex, like the two values above.
int g_restarts_tried = 0;

std::string loopback_address() { return "127.0.0.1:" + std::to_string(data_server_port()); }

// Returns a connected descriptor that the caller must close, or -1. The socket is non-blocking so
// that poll can bound the wait; a negative timeout_ms waits until the attempt is decided.
int connect_loopback(int timeout_ms) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(data_server_port());
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  if (rc != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    rc = ::poll(&p, 1, timeout_ms);
    int err = 0;
    socklen_t len = sizeof err;
    // POLLOUT only says that the attempt is over, and a refused one wakes poll as well; SO_ERROR
    // tells which it was. A timeout leaves rc at 0 and so ends in the failure branch.
    if (rc == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
      rc = 0;
    } else {
      rc = -1;
    }
  }
  if (rc != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A bare TCP connect with no request sent: any listener on the port counts, whoever started it.
bool something_serves() {
  const int fd = connect_loopback(-1);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool owns_running_server(ChildProcess& child_process) {
  std::lock_guard lock(child_process.mutex);
  // The cast gives null for an empty slot as well as for another kind of handle, so both count as
  // no running server. exited() turns true only when the child has been reaped.
  auto* running = dynamic_cast<RunningChildHandle*>(child_process.handle.get());
  return running && !running->child()->exited();
}

std::string path_text(const std::filesystem::path& p) {
  return platform::strip_verbatim_prefix(platform::PathStyle::Posix,
                                         platform::to_valid_utf8(p.string()));
}

// Text made only of white space gives an empty string, which callers use to skip the log line. For
// "  ok\r\n" first is 2 and last is 3, so two characters are kept.
std::string trimmed_utf8(const std::string& bytes) {
  std::string text = platform::to_valid_utf8(bytes);
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

std::string stream_line(const std::string& bytes) {
  std::string line = platform::to_valid_utf8(bytes);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return trimmed_utf8(line);
}

void log_listing(const std::filesystem::path& folder, const std::string& text,
                 const char* found_label) {
  std::error_code ec;
  std::vector<std::string> names;
  std::filesystem::directory_iterator it(folder, ec);
  // A folder that cannot be opened is passed over without a log line; an error further on still
  // logs the names gathered so far.
  if (ec) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    names.push_back(platform::to_valid_utf8(it->path().filename().string()));
  }
  log_info(kTarget,
           std::string("[PB] ") + found_label + " (" + text + "): " + quoted_name_list(names));
}

// The event's payload: state, attempt, max_attempts, retry_in_seconds, code and English message.
void tell_status(const LaunchContext& context, std::string_view state, int attempt,
                 std::chrono::milliseconds retry_in, const std::string& message) {
  const auto& emit = context.child->emit_status;
  if (!emit) return;
  // The pause is rounded up to whole seconds, so a short one is not shown as none: 2000 ms gives
  // 2, 200 ms gives 1 and 0 stays 0.
  emit(nlohmann::json{{"state", state},
                      {"attempt", attempt},
                      {"max_attempts", kDataServerRestarts},
                      {"retry_in_seconds", (retry_in.count() + 999) / 1000},
                      {"code", "data_server_" + std::string(state)},
                      {"message", message}});
}

void launch_again(LaunchContext context, std::chrono::milliseconds served);

// Takes the handle out of its slot when it still holds `child`: the server ended on its own.
bool taken_after_own_end(ChildProcess& child_process, const std::shared_ptr<RunningChild>& child) {
  std::lock_guard lock(child_process.mutex);
  auto* running = dynamic_cast<RunningChildHandle*>(child_process.handle.get());
  // The comparison is by identity. A stop leaves the slot empty and a later sequence puts another
  // child there; in both cases this child's watcher must not start a restart.
  if (!running || running->child() != child) return false;
  child_process.handle.reset();
  return true;
}

// Once the restarted server answers on its port, the pages hear it is back.
void tell_when_back(LaunchContext context, std::shared_ptr<RunningChild> child) {
  // A thread of its own, because the caller goes on to block in read_until_end. Context and child
  // are captured by value, so they stay valid after the caller has returned.
  std::thread([context, child] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Ends without a message when the child exits first or a minute passes; an exit is handled by
    // the sequence that reads the child.
    while (!child->exited() && std::chrono::steady_clock::now() < deadline) {
      if (something_serves()) {
        log_info(kTarget, fmt::format("[PB] The data server is back (try {} of {}).",
                                      context.restart_attempt, kDataServerRestarts));
        tell_status(context, "back", context.restart_attempt, {},
                    "This terminal's data server is running again.");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }).detach();
}

std::filesystem::path program_path(const LaunchContext& c) { return c.program_dir / "pocketbase"; }

bool program_resolves(const LaunchContext& c) {
  std::error_code ec;
  // With an empty program_dir the path would be the relative "pocketbase", looked up in the
  // working folder, so that case is refused first. The error_code overload returns false for a
  // missing file instead of throwing.
  return !c.program_dir.empty() && std::filesystem::is_regular_file(program_path(c), ec);
}

void run_sequence(LaunchContext context, std::string data_dir, std::string migrations_dir,
                  std::string hooks_dir, std::uint64_t generation) {
  std::unique_lock steps(g_sequence_mutex);
  // Lowered only with the lock held. The other way round there would be a moment when
  // wait_for_launch_steps finds a count of zero and a free lock, and returns before this sequence
  // has done its steps.
  g_sequences_starting.fetch_sub(1);
  // A server this program started and that still runs may not listen yet (it applies its
  // schema first): a second sequence then would rerun the steps and replace a working server.
  if (owns_running_server(*context.child)) {
    log_info(kTarget,
             "[PB] The data server started by this program is still running; not "
             "launching another.");
    return;
  }
  // Probed before the steps, so a database that will not be served is not migrated either.
  if (something_serves()) {
    log_warn(kTarget,
             "[PB] Something is already serving :8090 \xE2\x80\x94 skipping launch and using ITS "
             "database. This instance's own pb_data (" +
                 data_dir + ") will NOT be served.");
    return;
  }

  log_info(kTarget, "[PB] Step 1/3: Running database migrations\xE2\x80\xA6");
  // No failure in this step or the next ends the sequence: a missing program, a failed start, a
  // timeout and a non-zero status are logged, and the sequence goes on to the serve step.
  if (!program_resolves(context)) {
    log_error(kTarget, "[PB] Could not resolve sidecar for migrate step");
  } else {
    auto result =
        run_to_end({program_path(context),
                    {"migrate", "up", "--dir", data_dir, "--migrationsDir", migrations_dir},
                    {},
                    std::chrono::milliseconds(g_migrate_limit_ms.load())});
    if (auto* error = std::get_if<std::string>(&result)) {
      log_error(kTarget, "[PB] Migrations execution failed: " + *error);
    } else if (std::get<ChildOutput>(result).timed_out) {
      log_error(kTarget, "[PB] MIGRATIONS FAILED: the migrate step did not finish within " +
                             limit_text(g_migrate_limit_ms.load()) + " and was stopped.");
    } else {
      const auto& out = std::get<ChildOutput>(result);
      if (auto t = trimmed_utf8(out.out); !t.empty())
        log_info(kTarget, "[PB] Migrations stdout: " + t);
      if (auto t = trimmed_utf8(out.err); !t.empty())
        log_warn(kTarget, "[PB] Migrations stderr: " + t);
      if (out.status.success()) {
        log_info(kTarget, "[PB] Migrations applied successfully.");
      } else {
        log_error(kTarget, "[PB] MIGRATIONS FAILED (non-zero status " +
                               describe_exit_status(out.status) +
                               ") \xE2\x80\x94 the database schema may be outdated and the app may "
                               "not work correctly. Check the migration output above.");
      }
    }
  }

  log_info(kTarget, "[PB] Step 2/3: Upserting superadmin account (" + context.credentials.identity +
                        ")\xE2\x80\xA6");
  if (!program_resolves(context)) {
    log_error(kTarget, "[PB] Could not resolve sidecar for superuser step");
  } else {
    // The password travels on standard input ("-"), never on a command line.
    auto result =
        run_to_end({program_path(context),
                    {"superuser", "upsert", context.credentials.identity, "-", "--dir", data_dir},
                    context.credentials.password + "\n",
                    std::chrono::milliseconds(g_superuser_limit_ms.load())});
    if (auto* error = std::get_if<std::string>(&result)) {
      log_error(kTarget, "[PB] Superadmin upsert failed: " + *error);
    } else if (std::get<ChildOutput>(result).timed_out) {
      log_error(kTarget,
                "[PB] Superadmin upsert failed: the superuser step did not finish within " +
                    limit_text(g_superuser_limit_ms.load()) + " and was stopped.");
    } else {
      const auto& out = std::get<ChildOutput>(result);
      if (auto t = trimmed_utf8(out.out); !t.empty())
        log_info(kTarget, "[PB] Superadmin stdout: " + t);
      if (auto t = trimmed_utf8(out.err); !t.empty())
        log_warn(kTarget, "[PB] Superadmin stderr: " + t);
      if (out.status.success()) {
        log_info(kTarget, "[PB] Superadmin account is ready.");
      } else {
        log_warn(kTarget, "[PB] Superadmin step finished with non-zero status: " +
                              describe_exit_status(out.status));
      }
    }
  }

  log_info(kTarget, "[PB] Step 3/3: Starting server on 0.0.0.0:" +
                        std::to_string(data_server_port()) + "\xE2\x80\xA6");
  if (!program_resolves(context)) {
    log_error(kTarget, "[PB] Could not resolve sidecar for serve step");
    // Only a restart plans a further try here; a launch that was asked for ends with the log line.
    // The steps lock is released first because launch_again sleeps through its pause, and other
    // sequences should not wait for that. The zero time served keeps the count of tries from
    // starting afresh.
    if (context.restart_attempt > 0) {
      steps.unlock();
      launch_again(context, {});
    }
    return;
  }
  // generation is the counter's value from when launch made this thread. If it was 4 and
  // stop_pocketbase has since raised it to 5, the server is not started. The check comes after the
  // steps because they can take minutes.
  if (generation != g_stop_generation.load()) {
    log_info(kTarget, "[PB] A stop arrived during the launch; not serving.");
    return;
  }
  auto started = start_child(
      {program_path(context),
       {"serve", "--http=0.0.0.0:" + std::to_string(data_server_port()), "--automigrate=false",
        "--dir", data_dir, "--migrationsDir", migrations_dir, "--hooksDir", hooks_dir},
       {}});
  if (auto* error = std::get_if<std::string>(&started)) {
    log_error(kTarget, "[PB] Failed to spawn server: " + *error);
    // A failed spawn uses up a try in the same way as a missing program.
    if (context.restart_attempt > 0) {
      steps.unlock();
      launch_again(context, {});
    }
    return;
  }
  // Start of the time served, which later decides whether the count of tries begins again.
  const auto spawned_at = std::chrono::steady_clock::now();
  auto child = std::get<std::shared_ptr<RunningChild>>(started);
  log_info(kTarget, "[PB] Server spawned, storing child handle");
  std::unique_ptr<ChildHandle> replaced;
  {
    std::lock_guard lock(context.child->mutex);
    // The old handle is moved out under the slot's lock, and its child is signalled after the lock
    // is released.
    replaced = std::move(context.child->handle);
    context.child->handle = std::make_unique<RunningChildHandle>(child);
  }
  // A handle that is replaced is always terminated, so no server is left unowned.
  if (replaced) replaced->kill();
  // With the handle stored, owns_running_server turns a later sequence away, so the lock is no
  // longer needed. Keeping it would block every later sequence and wait_for_launch_steps for as
  // long as the server runs.
  steps.unlock();
  // Must come before read_until_end, which returns only when the server has ended.
  if (context.restart_attempt > 0) tell_when_back(context, child);

  // Blocks for the server's whole life and also reaps it, which is what makes exited() true for
  // the threads that poll it.
  child->read_until_end(
      [](const std::string& line) { log_info(kTarget, "[PB] " + stream_line(line)); },
      [](const std::string& line) { log_warn(kTarget, "[PB] " + stream_line(line)); });
  log_warn(kTarget, "[PB] Server process exited unexpectedly");
  // A child still in the slot was not taken by a stop or replaced by another launch, so its end
  // was its own and a restart is due.
  if (taken_after_own_end(*context.child, child))
    launch_again(context, std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - spawned_at));
}

// After the served server (or a restart's sequence) ended on its own: the next try after its
// pause, unless the host stops the server meanwhile; past the last try, the pages are told to
// restart Quenzo.
void launch_again(LaunchContext context, std::chrono::milliseconds served) {
  int attempt = 0;
  std::chrono::milliseconds pause{};
  {
    std::lock_guard lock(g_watch_mutex);
    // With two tries used, a server that ran 90 s resets the count, so this is try 1 with the
    // first pause. One that ran 5 s leads to try 3 with the third pause.
    if (served >= g_served_long_enough) g_restarts_tried = 0;
    attempt = ++g_restarts_tried;
    // Try 1 takes the entry at index 0. When there are more tries than pauses, the last pause is
    // used again.
    if (attempt <= kDataServerRestarts)
      pause = g_restart_pauses[std::min<std::size_t>(attempt - 1, g_restart_pauses.size() - 1)];
  }
  if (attempt > kDataServerRestarts) {
    log_error(kTarget, fmt::format("[PB] The data server ended again after {} tries to start it; "
                                   "not trying again until Quenzo is restarted.",
                                   kDataServerRestarts));
    tell_status(context, "gave_up", kDataServerRestarts, {},
                "This terminal's data server stopped and could not be started again. Restart "
                "Quenzo.");
    return;
  }
  // Read before the pause and compared after it, so a stop made during the pause shows as a
  // changed number, even if there was nothing in the slot to kill.
  const auto stops = context.child->stops.load();
  log_warn(kTarget, fmt::format("[PB] The data server ended on its own; starting it again in {} "
                                "ms (try {} of {}).",
                                pause.count(), attempt, kDataServerRestarts));
  tell_status(context, "stopped", attempt, pause,
              fmt::format("This terminal's data server stopped. Starting it again (try {} of {}).",
                          attempt, kDataServerRestarts));
  // Sleeps on the thread that watched the ended server. Neither the steps lock nor g_watch_mutex
  // is held here, so a launch asked for meanwhile can go ahead.
  std::this_thread::sleep_for(pause);
  if (context.child->stops.load() != stops) {
    log_info(kTarget, "[PB] The host stopped the data server meanwhile; not starting it again.");
    return;
  }
  tell_status(context, "starting", attempt, {},
              fmt::format("Starting this terminal's data server again (try {} of {})\xE2\x80\xA6",
                          attempt, kDataServerRestarts));
  // The number travels with the context: it keeps launch from resetting the count, makes
  // run_sequence plan another try after a failed start and turns on tell_when_back.
  context.restart_attempt = attempt;
  // Returns once the new sequence has its thread, so the call below may run before the server
  // listens.
  launch(context);
  // A review under way stays read-only on the new server.
  backup::keep_review_mode_after_launch(context.data_root, context.credentials);
}

}  // namespace

std::uint16_t data_server_port() { return g_port.load(); }
void set_data_server_port_for_tests(std::uint16_t port) { g_port = port; }

// Also clears the tries used, so one test's restarts do not count in the next. The list must hold
// at least one pause, because launch_again takes its last entry as the fallback.
void set_restart_timing_for_tests(std::vector<std::chrono::milliseconds> pauses,
                                  std::chrono::milliseconds served_long_enough) {
  std::lock_guard lock(g_watch_mutex);
  g_restart_pauses = std::move(pauses);
  g_served_long_enough = served_long_enough;
  g_restarts_tried = 0;
}

// The limits are read as each step starts, so a sequence under way uses the new values for the
// steps it has not reached.
void set_launch_step_limits_for_tests(std::chrono::milliseconds migrate,
                                      std::chrono::milliseconds superuser) {
  g_migrate_limit_ms = migrate.count();
  g_superuser_limit_ms = superuser.count();
}

// The names a and b"c give ["a", "b\"c"], and no names give []. Only quotes and backslashes are
// escaped; other characters pass through as they are.
std::string quoted_name_list(const std::vector<std::string>& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += '"';
    for (char c : names[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "]";
}

// Looks in the _up_ folder under resource_dir, then in resource_dir itself, then in the working
// folder and last in its parent. The final choice is returned without a check, so the caller must
// test whether the folder exists, as launch does.
std::filesystem::path find_shipped_folder(const std::filesystem::path& resource_dir,
                                          const std::string& name) {
  std::error_code ec;
  if (!resource_dir.empty()) {
    for (const auto& candidate : {resource_dir / ("_up_/" + name), resource_dir / name}) {
      if (std::filesystem::exists(candidate, ec)) return candidate;
    }
  }
  // canonical fails on a missing path; the relative one is then returned, which still gives the
  // caller a path to name in its log.
  auto from_working_folder = [&](const std::filesystem::path& relative) {
    auto canonical = std::filesystem::canonical(relative, ec);
    return ec ? relative : canonical;
  };
  if (std::filesystem::exists(name, ec)) return from_working_folder(name);
  return from_working_folder(std::filesystem::path("..") / name);
}

LaunchContext app_launch_context(ChildProcess& child) {
  LaunchContext context;
  // A plain pointer, copied with the context into detached threads, so the ChildProcess must
  // outlive every sequence started from it.
  context.child = &child;
  // Without a known program folder both paths stay empty, and program_resolves then refuses each
  // step.
  if (auto folder = exe_dir(platform::linux_facts())) {
    context.program_dir = *folder;
    context.resource_dir = *folder;
  }
  context.data_root = data_root().path;
  context.credentials = superuser_credentials();
  return context;
}

// Returns as soon as the sequence has its thread, so a return does not mean that the server runs.
// Apart from an unfinished restore, the troubles met here are logged and the launch goes on.
void launch(const LaunchContext& context) {
  log_info(kTarget, "[PocketBase] launch() called (Desktop)");
  if (backup::restore_unfinished(context.data_root)) {
    // Served now, an empty or half-restored pb_data would take the day's sales, and the next
    // recovery would have to choose between them and the data set aside.
    log_error(kTarget,
              "[PB] A restore is unfinished (restore_journal.json is in the data root): the data "
              "server is not started. The backup screen says which folder holds what.");
    return;
  }
  const auto data_folder = context.data_root / "pb_data";
  std::error_code ec;
  // A folder that already exists is not an error, so this is repeated at each launch.
  std::filesystem::create_directories(data_folder, ec);
  if (ec) {
    log_error("app_lib::paths",
              "[paths] could not create " + path_text(data_folder) + ": " + ec.message());
  }
  const auto migrations = find_shipped_folder(context.resource_dir, "pb_migrations");
  const auto hooks = find_shipped_folder(context.resource_dir, "pb_hooks");
  const std::string data_text = path_text(data_folder);
  const std::string migrations_text = path_text(migrations);
  const std::string hooks_text = path_text(hooks);

  log_info(kTarget, "[PB] pb_dir:      " + data_text);
  log_info(kTarget, "[PB] migrations:  " + migrations_text);
  log_info(kTarget, "[PB] hooks:       " + hooks_text);
  if (!std::filesystem::exists(data_folder, ec)) {
    log_warn(kTarget, "[PB] Warning: pb_dir does not exist yet: " + data_text);
  }
  if (!std::filesystem::exists(migrations, ec)) {
    log_error(kTarget, "[PB] Error: migrations directory NOT FOUND: " + migrations_text);
  } else {
    log_listing(migrations, migrations_text, "Migrations found");
  }
  if (!std::filesystem::exists(hooks, ec)) {
    log_warn(kTarget, "[PB] Warning: hooks directory NOT FOUND: " + hooks_text);
  } else {
    log_listing(hooks, hooks_text, "Hooks found");
  }

  if (context.restart_attempt == 0) {
    // A start asked for (at start-up, by a page or a restore) gives the watcher its tries again.
    std::lock_guard lock(g_watch_mutex);
    g_restarts_tried = 0;
  }
  // Its own thread, living as long as the served child: the child's parent-death signal is tied
  // to the thread that started it.
  g_sequences_starting.fetch_add(1);
  // The stop generation is read on the caller's thread, so a stop made after launch returns is
  // noticed even if the new thread has not begun. The thread gets copies of its arguments, so the
  // caller's context may go away.
  std::thread(run_sequence, context, data_text, migrations_text, hooks_text,
              g_stop_generation.load())
      .detach();
}

void stop_pocketbase(ChildProcess& child_process) {
  // Both counters rise before the slot is emptied, so a sequence still in its steps and a watcher
  // in its pause find the change at their next check, even when there is no child to take.
  g_stop_generation.fetch_add(1);
  child_process.stops.fetch_add(1);
  std::unique_ptr<ChildHandle> taken;
  {
    std::lock_guard lock(child_process.mutex);
    taken = std::move(child_process.handle);
    if (taken) taken->kill();
  }
  // Set before the wait for the port, so that both waits share the same 3 s: if the port is free
  // after 1 s, the server has 2 s left to exit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  wait_port_released(3000);
  // The server stops listening first and then finishes its requests and checkpoints its journal,
  // so it gets the rest of the window to exit; one that ignored SIGTERM is killed outright.
  if (auto* running = dynamic_cast<RunningChildHandle*>(taken.get())) {
    // The child is reaped by the sequence thread in read_until_end, not here; this loop only
    // watches for that.
    while (!running->child()->exited() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // signal looks at reaped_ again under its lock, so a child that is reaped just after this test
    // is not signalled.
    if (!running->child()->exited()) running->child()->signal(true);
  }
}

// Returns at the first connect that is refused or gets no answer within 200 ms. The time is
// checked only between rounds, so the call can last somewhat longer than ms; running out of time
// is logged, not reported to the caller.
void wait_port_released(std::uint64_t ms) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms)) {
    const int fd = connect_loopback(200);
    if (fd < 0) return;
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  log_warn("app_lib", "[PB] " + loopback_address() + " still accepting connections after " +
                          std::to_string(ms) + " ms \xE2\x80\x94 a relaunch may be skipped");
}

void wait_for_launch_steps() {
  while (g_sequences_starting.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Taking the lock is the wait itself, and it is given back at once. With the count at zero, each
  // sequence started earlier already holds the lock or has finished with it, so its steps are over
  // once the lock is free.
  std::lock_guard lock(g_sequence_mutex);
}

}  // namespace quenzo
