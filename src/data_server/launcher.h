#pragma once
// The data server's child process on the server terminal: its folders, the launch sequence
// (probe, migrations, superuser, serve), its output in the log, and stopping it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "src/data_server/child_slot.h"
#include "src/data_server/superuser_credentials.h"

namespace quenzo {

// 8090; tests move it so they never collide with a real server on this machine.
std::uint16_t data_server_port();
void set_data_server_port_for_tests(std::uint16_t port);
// Time limits of the migrate and superuser steps (5 minutes and 1 minute unless set).
void set_launch_step_limits_for_tests(std::chrono::milliseconds migrate,
                                      std::chrono::milliseconds superuser);

struct LaunchContext {
  ChildProcess* child = nullptr;       // the slot the served child is kept in
  std::filesystem::path program_dir;   // where `pocketbase` lies: beside the executable
  std::filesystem::path resource_dir;  // where pb_migrations and pb_hooks ship
  std::filesystem::path data_root;
  SuperuserCredentials credentials;
  // Which try of the watcher's restarts this launch is (0: a launch asked for).
  int restart_attempt = 0;
};

// A served data server that ends while its handle is still held (not taken by a stop, a restore
// or the exit) is started again by the launch sequence: at most this many tries, after pauses of
// 2 s, 10 s and 30 s. A server that has served for a minute starts the count afresh. Each step is
// logged and sent to the pages as data-server-status.
inline constexpr int kDataServerRestarts = 3;
void set_restart_timing_for_tests(std::vector<std::chrono::milliseconds> pauses,
                                  std::chrono::milliseconds served_long_enough);

// The first existing candidate among resource/_up_/NAME, resource/NAME, ./NAME and ../NAME (the
// last taken even when missing); the working-folder ones in canonical form when possible.
std::filesystem::path find_shipped_folder(const std::filesystem::path& resource_dir,
                                          const std::string& name);

// ["a", "b \"q\""]: entry names as the "found" log lines list them.
std::string quoted_name_list(const std::vector<std::string>& names);

// The running program's context: the data server beside the executable, this terminal's data
// root and superuser settings.
LaunchContext app_launch_context(ChildProcess& child);

// Logs the folders and starts the launch sequence on its own thread; returns at once. Nothing
// starts while a restore's journal is in the data root.
void launch(const LaunchContext& context);

// Terminates this host's server, then waits up to 3000 ms for the port to close.
void stop_pocketbase(ChildProcess& child);

// Returns at the first failed connect to 127.0.0.1:port, or after `ms` with a warning.
void wait_port_released(std::uint64_t ms);

// Blocks until no launch sequence is between its probe and its serve step (tests and restore).
void wait_for_launch_steps();

}  // namespace quenzo
