#pragma once
// The application's identity, window and update feed, fixed at build time from app.conf.json.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quenzo::config {

struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";
  std::string title;
  int width = 800;
  int height = 600;
  bool resizable = true;
  bool fullscreen = false;
  bool maximized = false;
};

// The values exactly as the configuration file writes them (compiled in by the build).
struct RawAppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string dev_url;
  WindowConfig window;
  std::vector<std::string> update_endpoints;
  std::string update_pubkey;
};

struct SemVer {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::string pre_release;
  std::string build;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors = "Dorvask";
  std::string description = "BriskTavo";
  std::string package_name = "brisk-tavo";
};

struct AppConfig {
  std::string product_name;
  std::string version;  // the text that get_app_version answers
  std::string identifier;
  std::string dev_url;  // normalised, with a trailing "/"
  WindowConfig window;
  std::vector<std::string> update_endpoints;
  std::string update_pubkey;
  PackageInfo package;
};

const RawAppConfig& compiled_app_config();

std::optional<SemVer> parse_semver(std::string_view text);
// "http://localhost:3000" -> "http://localhost:3000/"; nothing when the text is no URL.
std::optional<std::string> normalize_url(std::string_view text);

// Parses what must parse; the error text says which value failed.
std::variant<AppConfig, std::string> assemble_app_config(const RawAppConfig& raw);

// Assembles the configuration or ends the process with exit code 101, as a broken build must
// never start half-configured.
AppConfig assemble_app_config_or_exit(const RawAppConfig& raw);

// The process-wide configuration, assembled on first use from the compiled-in values.
const AppConfig& app_config();

}  // namespace quenzo::config
