/*
 * Builds the per-user folder paths from the XDG variables or their defaults under the home folder,
 * without creating them.
 */
#include "src/data_root/app_folders.h"

#include <cstdlib>

#include "src/config/app_config.h"

namespace quenzo {
namespace {

// With HOME=/home/a and the variable unset or set to a relative "data", .local/share gives
// /home/a/.local/share. A missing or empty HOME falls back to the root folder, so the result is
// still absolute.
std::filesystem::path xdg_folder(const char* variable, const char* home_relative) {
  const char* value = std::getenv(variable);
  // The XDG rules ignore a relative value.
  if (value && value[0] == '/') return std::filesystem::path(value);
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/") / home_relative;
}

}  // namespace

std::filesystem::path roaming_app_data_dir() {
  return xdg_folder("XDG_DATA_HOME", ".local/share") / config::app_config().identifier;
}

std::filesystem::path local_app_data_dir() {
  return xdg_folder("XDG_STATE_HOME", ".local/state") / config::app_config().identifier;
}

std::filesystem::path user_config_dir() {
  return xdg_folder("XDG_CONFIG_HOME", ".config") / config::app_config().identifier;
}

std::filesystem::path app_log_dir() { return local_app_data_dir() / "logs"; }

}  // namespace quenzo
