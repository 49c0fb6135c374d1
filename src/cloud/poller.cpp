/*
 * Runs the background exchange between the data server and the cloud service on one jthread kept
 * in CloudRuntime. start_cloud_link builds the hooks and starts the thread, run_cloud_poller loops
 * over them, and cloud_poll_tick picks the jobs of a pass by cycle number. Job failures end in the
 * log, while heartbeat results go into the runtime's record and out through emit_status. One stop
 * token runs through the waits and the requests. CloudRuntime and ServerMode must outlive the
 * thread, because the hooks hold references to both.
 */
#include "src/cloud/poller.h"

#include <fmt/format.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "src/cloud/orders.h"
#include "src/core/log.h"
#include "src/data_root/app_mode.h"
#include "src/data_root/paths.h"
#include "src/data_server/superuser_credentials.h"

namespace quenzo {
namespace {

// Rounds down to whole seconds; a time before 1970 becomes 0 instead of a negative number.
std::int64_t unix_seconds(std::chrono::system_clock::time_point t) {
  const auto s = std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
  return s < 0 ? 0 : static_cast<std::int64_t>(s);
}

void heartbeat(CloudRuntime& runtime, const CloudPollerHooks& hooks, const CloudConfig& config,
               const std::stop_token& stop) {
  auto answer = cloud_call(config, "GET", "/heartbeat", std::nullopt, stop);
  // Cut short by the exit: no answer, and nothing to tell the pages.
  if (stop.stop_requested()) return;
  // The string alternative means that no HTTP answer came; an answer with any status, 503
  // included, arrives as CloudAnswer and is judged below.
  if (auto* error = std::get_if<std::string>(&answer)) {
    // No answer is no connection: the chip follows the last answer, not the last success.
    log_debug(kCloudPollerLog, "[cloud] heartbeat unanswered: " + *error);
    mark_cloud_error(runtime, "unreachable");
    if (hooks.emit_status) hooks.emit_status(cloud_status_json(hooks.read_config(), runtime));
    return;
  }
  const auto& got = std::get<CloudAnswer>(answer);
  if (got.status == 200) {
    update_restaurant_status(runtime, got.body, unix_seconds(hooks.now()));
  } else {
    mark_cloud_error(runtime, got.status == 401 ? "unauthorized" : "heartbeat_failed");
  }
  // The settings are read again here, so the status shows them as they stand after the request,
  // not as the pass began.
  if (hooks.emit_status) hooks.emit_status(cloud_status_json(hooks.read_config(), runtime));
}

std::optional<std::string> stage_reservations(const CloudPollerHooks& hooks,
                                              const CloudConfig& config,
                                              const std::stop_token& stop) {
  auto built = build_http_client();
  if (auto* error = std::get_if<std::string>(&built)) return *error;
  HttpClient& client = std::get<HttpClient>(built);
  client.cancel_on(stop);
  // The session is opened before the service is asked, so a data server that can't be opened costs
  // no cloud request. Alternative 0 is the token, 1 the error text.
  auto session = open_data_server(client, hooks.data_server());
  if (session.index() == 1) return std::get<1>(session);
  const std::string& token = std::get<0>(session);

  if (stop.stop_requested()) return std::nullopt;
  auto pending = cloud_call(config, "GET", "/reservations/pending", std::nullopt, stop);
  if (auto* error = std::get_if<std::string>(&pending)) return *error;
  const auto& answer = std::get<CloudAnswer>(pending);
  // Another status or a body of another shape ends the job without an error; the next even cycle
  // asks again.
  if (answer.status != 200 || !answer.body.is_object() || !answer.body.contains("reservations") ||
      !answer.body["reservations"].is_array()) {
    return std::nullopt;
  }
  for (const auto& reservation : answer.body["reservations"]) {
    if (stop.stop_requested()) return std::nullopt;
    const std::string id = json_id_text(reservation);
    if (id.empty()) continue;
    auto found =
        pb_list_records(client, token, "cloud_reservations", "cloud_id=" + filter_text_literal(id));
    if (auto* error = std::get_if<std::string>(&found)) {
      log_warn(kCloudPollerLog,
               fmt::format("[cloud] lookup of reservation {} failed, skipped this cycle: {}", id,
                           *error));
      continue;
    }
    // A row of whatever status counts as staged. The service may list a reservation over many
    // cycles, and one already "mirrored" must not come back as "pending".
    if (!std::get<Records>(found).empty()) continue;
    const nlohmann::json row = {{"cloud_id", id},
                                {"status", "pending"},
                                {"payload", reservation},
                                {"received_at", utc_timestamp_text(hooks.now())}};
    // A failed create leaves no row to find, so a later cycle tries the same reservation again
    // while the service still lists it.
    if (auto error = pb_create_record(client, token, "cloud_reservations", row)) {
      log_warn(kCloudPollerLog, fmt::format("[cloud] stage reservation {} failed: {}", id, *error));
    }
  }
  return std::nullopt;
}

}  // namespace

void cloud_poll_tick(CloudRuntime& runtime, const CloudPollerHooks& hooks,
                     const CloudConfig& config, std::uint64_t cycle, CloudPushMark& mark,
                     std::stop_token stop) {
  if (cycle % 4 == 0) heartbeat(runtime, hooks, config, stop);
  if (stop.stop_requested()) return;
  // A failed order poll does not end the pass; reservations still get their turn. The mark is
  // passed by reference and may move here.
  if (auto error = poll_cloud_orders(config, hooks.data_server(), hooks.now, mark, stop)) {
    log_debug(kCloudPollerLog, "[cloud] order poll skipped: " + *error);
  }
  if (stop.stop_requested()) return;
  if (cycle % 2 == 0) {
    if (auto error = stage_reservations(hooks, config, stop)) {
      log_debug(kCloudPollerLog, "[cloud] reservation poll skipped: " + *error);
    }
  }
}

void run_cloud_poller(CloudRuntime& runtime, const CloudPollerHooks& hooks, std::stop_token stop) {
  std::optional<CloudPushMark> kept;
  // The mark is fixed before the first delay, so an order changed during that wait still lies
  // after it. A fresh mark is saved at once, which lets a start that follows an early exit
  // continue from the same point.
  if (hooks.load_mark) kept = hooks.load_mark();
  CloudPushMark mark = kept ? *kept : cloud_push_mark_at(hooks.now());
  if (!kept && hooks.save_mark) hooks.save_mark(mark);
  if (!hooks.sleep(hooks.first_delay, stop)) return;
  for (std::uint64_t cycle = 0;; ++cycle) {
    const CloudConfig config = hooks.read_config();
    if (hooks.is_server() && config.enabled && config.configured()) {
      // The copy shows whether the pass moved the mark, so an idle cycle writes nothing.
      const CloudPushMark before = mark;
      cloud_poll_tick(runtime, hooks, config, cycle, mark, stop);
      if (mark != before && hooks.save_mark) hooks.save_mark(mark);
    } else {
      // Off is off: a link switched off (or a terminal no longer the server) is not connected.
      std::unique_lock lock(runtime.lock);
      // The record is shared, hence the lock. No event goes out here, and the record's other
      // fields stay as they were.
      runtime.record.connected = false;
    }
    if (!hooks.sleep(hooks.cycle_gap, stop)) return;
  }
}

bool sleep_unless_stopped(std::chrono::milliseconds duration, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  // Nothing notifies this condition: the predicate stays false, so a spurious wake goes back to
  // waiting and only the timeout or the stop token ends it. The result is therefore read from the
  // token.
  woken.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

CloudPollerHooks app_cloud_poller_hooks(CloudRuntime& runtime, ServerMode& mode) {
  CloudPollerHooks hooks;
  const CloudFiles files = app_cloud_files();
  hooks.read_config = [files] { return read_cloud_config(files); };
  hooks.is_server = [&mode] { return is_server_terminal(&mode); };
  hooks.data_server = [] {
    return DataServerAccess{superuser_credentials(), data_root().path / "pb_data"};
  };
  hooks.emit_status = [&runtime](const nlohmann::json& status) {
    if (runtime.emit_status) runtime.emit_status(status);
  };
  hooks.now = [] { return std::chrono::system_clock::now(); };
  const auto mark_file = data_root().path / std::string(kCloudPushMarkName);
  hooks.load_mark = [mark_file] { return read_cloud_push_mark(mark_file); };
  // A failed write is only logged. The loop goes on with the mark in memory and saves again when
  // it next moves.
  hooks.save_mark = [mark_file](const CloudPushMark& mark) {
    if (auto error = write_cloud_push_mark(mark_file, mark))
      log_warn(kCloudPollerLog, "[cloud] could not keep the status push's mark: " + *error);
  };
  hooks.sleep = sleep_unless_stopped;
  return hooks;
}

void start_cloud_link(CloudRuntime& runtime, ServerMode& mode) {
  seal_stored_cloud_key(app_cloud_files());
  // A thread that was asked to stop but not joined is still joinable, so a new one starts only
  // after stop_cloud_link. The sealing above runs on every call, ahead of the thread's first
  // settings read.
  if (runtime.poller.joinable()) return;
  runtime.poller =
      std::jthread([&runtime, hooks = app_cloud_poller_hooks(runtime, mode)](std::stop_token stop) {
        run_cloud_poller(runtime, hooks, stop);
      });
}

void request_cloud_link_stop(CloudRuntime& runtime) { runtime.poller.request_stop(); }

void stop_cloud_link(CloudRuntime& runtime) {
  // Joining a thread that never started or is already joined would throw; this makes a repeated
  // stop harmless.
  if (!runtime.poller.joinable()) return;
  runtime.poller.request_stop();
  runtime.poller.join();
}

}  // namespace quenzo
