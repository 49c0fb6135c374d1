#pragma once
// The data server's superuser account, a setting of this host: generated once per user, kept in
// a user-only file outside the data root, never logged and never put on a command line.

#include <filesystem>
#include <string>

namespace quenzo {

struct SuperuserCredentials {
  std::string identity;  // an e-mail-form text of 15 characters
  std::string password;  // 10 characters
};

inline constexpr char kSuperuserIdentity[] = "pos@quenzo.host";

// $XDG_CONFIG_HOME (else ~/.config) / identifier / "superuser.json"
std::filesystem::path superuser_credentials_file();

// Reads the file, or creates it with a fresh random password (O_EXCL, mode 0600). When the
// folder cannot be written the pair lives in memory for this run only.
SuperuserCredentials load_or_create_superuser_credentials(const std::filesystem::path& file);

// The process-wide pair, loaded on first use.
const SuperuserCredentials& superuser_credentials();

}  // namespace quenzo
