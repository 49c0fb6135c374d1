#pragma once
// The per-user folders named by the application identifier. These stand in for the Windows known
// folders (roaming and local application data); computed by hand so the names are ours, not Qt's.

#include <filesystem>

namespace quenzo {

// $XDG_DATA_HOME (else ~/.local/share) / identifier
std::filesystem::path roaming_app_data_dir();
// $XDG_STATE_HOME (else ~/.local/state) / identifier
std::filesystem::path local_app_data_dir();
// $XDG_CONFIG_HOME (else ~/.config) / identifier: per-user settings kept outside the data root
// (the superuser and cloud keys).
std::filesystem::path user_config_dir();
// local_app_data_dir() / "logs": where quenzo.log lives
std::filesystem::path app_log_dir();

}  // namespace quenzo
