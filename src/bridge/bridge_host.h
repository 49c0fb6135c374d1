#pragma once
// What the command bridge needs from the running application. main builds one BridgeHost, fills
// in what only it knows (the shared state, the data root, the dialogs, the restart), calls
// register_bridge_commands, and hands the host to the web view's transport.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "src/app/exit_texts.h"
#include "src/app/state.h"
#include "src/bridge/command_registry.h"
#include "src/bridge/dialog_service.h"
#include "src/bridge/event_hub.h"
#include "src/bridge/worker_pool.h"

namespace quenzo::bridge {

// The application's identity as the pages read it (get_app_version, plugin:app|...).
struct AppIdentity {
  std::string name;
  std::string version;  // empty: get_app_version answers "unknown"
  std::string identifier;
  std::string shell_version;  // the web-view toolkit's version
};

using Folder = std::function<std::filesystem::path()>;

// The folders the plug-ins resolve; each is asked when needed, never cached here.
struct Folders {
  Folder data_root;  // the resolved data root (the settings database lives inside)
  Folder temp;
  Folder download;
  Folder home;
  Folder app_data;
  Folder app_local_data;
  Folder app_log;
};

// The system's folders (temporary, Downloads, home, the application's own); data_root is left
// for main to wire to the data root resolution.
Folders system_folders();

struct BridgeHost {
  BridgeHost();
  BridgeHost(const BridgeHost&) = delete;
  BridgeHost& operator=(const BridgeHost&) = delete;

  CommandRegistry registry;
  // Shared, so a log line written while the host is being torn down finds it gone, not freed.
  std::shared_ptr<EventHub> events = std::make_shared<EventHub>();
  AppIdentity identity;
  Folders folders = system_folders();
  AppState* state = nullptr;
  DialogService* dialogs = nullptr;
  // The close box's texts in the user's language (set_exit_texts).
  ExitTexts exit_texts;

  // Runs work on the event-loop thread (Qt: a queued call on the application object).
  std::function<void(std::function<void()>)> post_to_main;
  // Runs a command task on its lane; defaults to the lanes' pools below. Tests run tasks inline.
  std::function<void(Lane, std::function<void()>)> run_task;
  // Hands a link to the system's opener; answers false when it cannot be started.
  std::function<bool(std::string_view url)> open_link;
  // Runs the exit backup as a confirmed close does, then kills and reaps the data server's
  // child, tears the application down and starts the own executable anew. Called on the
  // event-loop thread.
  std::function<void()> restart;
  // Requested when the application starts to end: command tasks stop waiting on the network.
  std::stop_source closing;

  // Ends the command tasks' threads, waiting at most `limit` for the jobs they run; false when
  // one is still running then (its thread is left to the end of the process).
  bool stop_tasks(std::chrono::milliseconds limit);

  // Sends an event to every page that listens for it.
  void emit_event(const std::string& event, const json& payload) {
    events->emit_event(event, payload);
  }

 private:
  // Last members: destroyed first, so no task outlives what it uses. One pool per lane.
  std::unique_ptr<WorkerPool> general_;
  std::unique_ptr<WorkerPool> printers_;
  std::unique_ptr<WorkerPool> display_;
  std::unique_ptr<WorkerPool> spooler_;
};

// Registers get_app_version and the plug-in families (sql, fs, path, event, app, shell open,
// process restart). Commands of later features register themselves with register_command.
void register_bridge_commands(BridgeHost& host);

}  // namespace quenzo::bridge
