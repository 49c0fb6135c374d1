#pragma once
// The online-ordering API key at rest: sealed with libsodium's secretbox under a per-user key that
// lives outside the data root, so a copied or backed-up data root never carries a usable key.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quenzo {

// Marks a sealed value in cloud_config.json; anything else there is a key in clear text.
inline constexpr std::string_view kSealedKeyPrefix = "qzsb1:";

// $XDG_CONFIG_HOME (else ~/.config) / identifier / "cloud_key": beside superuser.json.
std::filesystem::path cloud_key_file();

bool is_sealed_key(std::string_view stored);

// "qzsb1:" + base64(nonce + box). Creates the per-user key (O_EXCL, 0600) on first use. Answers
// the sealed text, or an error text that never holds the key.
std::variant<std::string, std::string> seal_api_key(std::string_view clear,
                                                    const std::filesystem::path& key_file);

// The clear key, or nothing when the per-user key is missing or different (a data root carried
// to another machine or user) or the value is damaged. Never creates a per-user key.
std::optional<std::string> open_sealed_key(std::string_view sealed,
                                           const std::filesystem::path& key_file);

}  // namespace quenzo
