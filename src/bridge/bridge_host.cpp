/*
 * Supplies the host's default folders, its worker pools with their shutdown, and the registration
 * of the built-in commands. Each lane has a pool of its own, so jobs blocked in one do not use up
 * the threads of another. run_task, post_to_main and open_link are replaceable members that get
 * working defaults here; until post_to_main is replaced, a posted job runs at once on the calling
 * thread.
 */
#include "src/bridge/bridge_host.h"

#include <algorithm>
#include <cstdlib>

#include "src/bridge/app_commands.h"
#include "src/bridge/plugin_app.h"
#include "src/bridge/plugin_event.h"
#include "src/bridge/plugin_fs.h"
#include "src/bridge/plugin_path.h"
#include "src/bridge/plugin_process.h"
#include "src/bridge/plugin_shell.h"
#include "src/bridge/plugin_sql.h"
#include "src/core/download_name.h"
#include "src/core/system_opener.h"
#include "src/data_root/app_folders.h"

namespace quenzo::bridge {

Folders system_folders() {
  Folders folders;
  folders.temp = [] { return std::filesystem::temp_directory_path(); };
  folders.download = [] { return downloads_dir(); };
  folders.home = [] {
    // An unset and an empty HOME both give the root folder, so the path is never empty.
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/");
  };
  folders.app_data = [] { return roaming_app_data_dir(); };
  folders.app_local_data = [] { return local_app_data_dir(); };
  folders.app_log = [] { return app_log_dir(); };
  return folders;
}

// The pages send one job at a time to each printer, so a dead printer holds one printer thread;
// the display's writes keep their order on its single thread.
constexpr unsigned kPrinterThreads = 8;
// More than one thread here could let a later write overtake an earlier one.
constexpr unsigned kDisplayThreads = 1;
constexpr unsigned kSpoolerThreads = 2;

BridgeHost::BridgeHost()
    : general_(std::make_unique<WorkerPool>(std::max(4u, std::thread::hardware_concurrency()))),
      printers_(std::make_unique<WorkerPool>(kPrinterThreads)),
      display_(std::make_unique<WorkerPool>(kDisplayThreads)),
      spooler_(std::make_unique<WorkerPool>(kSpoolerThreads)) {
  run_task = [this](Lane lane, std::function<void()> job) {
    switch (lane) {
      case Lane::Printer:
        return printers_->post(std::move(job));
      case Lane::Display:
        return display_->post(std::move(job));
      case Lane::Spooler:
        return spooler_->post(std::move(job));
      // General leaves the switch for the post below it, which also takes any lane value without a
      // case.
      case Lane::General:
        break;
    }
    general_->post(std::move(job));
  };
  post_to_main = [](std::function<void()> job) { job(); };
  open_link = [](std::string_view url) { return open_with_system(url); };
}

bool BridgeHost::stop_tasks(std::chrono::milliseconds limit) {
  // One deadline for every lane: a lane stuck on a dead printer leaves the others no more time.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool finished = true;
  for (auto* pool : {general_.get(), printers_.get(), display_.get(), spooler_.get()}) {
    // With a limit of 2000 ms and 1500 ms spent on the first pool, the second gets about 500. Past
    // the deadline left is negative and is raised to 0, so the remaining pools are still told to
    // stop.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // stop_within has to stand left of the &&: the other way round, one unfinished pool would keep
    // the later ones from being stopped at all.
    finished = pool->stop_within(std::max(left, std::chrono::milliseconds(0))) && finished;
  }
  return finished;
}

void register_bridge_commands(BridgeHost& host) {
  register_app_commands(host);
  register_app_plugin(host);
  register_event_plugin(host);
  register_fs_plugin(host);
  register_path_plugin(host);
  register_process_plugin(host);
  register_shell_plugin(host);
  register_sql_plugin(host);
}

}  // namespace quenzo::bridge
