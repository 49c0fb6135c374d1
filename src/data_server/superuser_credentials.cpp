/*
 * Keeps one superuser name and password for the data server across runs. superuser_credentials()
 * loads the pair once and hands out that same object; the loader beneath it prefers a stored pair
 * that passes its checks over a new one. When the exclusive create of a new pair fails, a pair
 * that another process stored first is taken instead.
 */
#include "src/data_server/superuser_credentials.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "src/core/atomic_file.h"
#include "src/core/log.h"
#include "src/data_root/app_folders.h"

namespace quenzo {
namespace {

std::string random_password() {
  static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  constexpr unsigned kSize = sizeof(kAlphabet) - 1;
  std::string password;
  while (password.size() < 10) {
    unsigned char byte;
    if (::getrandom(&byte, 1, 0) != 1) continue;
    // Rejection sampling keeps every character equally likely.
    if (byte >= 256 - (256 % kSize)) continue;
    // The alphabet has 57 characters, so bytes from 228 up (256 - 256 % 57) were dropped and 0 to
    // 227 cover it exactly four times; byte 60 gives index 3, 'D'.
    password.push_back(kAlphabet[byte % kSize]);
  }
  return password;
}

std::optional<SuperuserCredentials> read_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  // A parse error gives a discarded value instead of an exception, and is_object() is false for
  // it.
  const auto json = nlohmann::json::parse(text.str(), nullptr, false);
  if (!json.is_object() || !json.contains("identity") || !json.contains("password") ||
      !json["identity"].is_string() || !json["password"].is_string())
    return std::nullopt;
  SuperuserCredentials c{json["identity"], json["password"]};
  if (c.identity.empty() || c.password.size() < 10) return std::nullopt;
  return c;
}

}  // namespace

std::filesystem::path superuser_credentials_file() { return user_config_dir() / "superuser.json"; }

SuperuserCredentials load_or_create_superuser_credentials(const std::filesystem::path& file) {
  if (auto existing = read_file(file)) return *existing;

  SuperuserCredentials fresh{kSuperuserIdentity, random_password()};
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // A file that exists but does not read is set aside rather than trusted or overwritten.
  if (std::filesystem::exists(file, ec)) {
    // The name must be free for the exclusive create below. If the rename fails, that create fails
    // too and the fresh pair is used from memory.
    std::filesystem::rename(file, file.string() + ".invalid", ec);
  }
  const std::string text =
      nlohmann::json{{"identity", fresh.identity}, {"password", fresh.password}}.dump(2);
  if (create_file_exclusive(file, text)) {
    // Another process may have just created it.
    if (auto raced = read_file(file)) return *raced;
    log_warn("app_lib::pocketbase_launcher",
             "[PB] superuser settings cannot be stored; using a password for this run only");
  }
  return fresh;
}

const SuperuserCredentials& superuser_credentials() {
  static const SuperuserCredentials credentials =
      load_or_create_superuser_credentials(superuser_credentials_file());
  return credentials;
}

}  // namespace quenzo
