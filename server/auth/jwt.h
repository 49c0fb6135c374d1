// HS256 JSON web tokens.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qz::auth {

std::string hmac_sha256(const std::string& key, const std::string& data);
std::string base64url(const std::string& raw);
std::optional<std::string> base64url_decode(const std::string& text);

std::string sign_token(const nlohmann::json& claims, const std::string& key);
// The claims of a token, unverified (to find whose key checks it); nullopt when malformed or
// when its header names any algorithm other than HS256.
std::optional<nlohmann::json> peek_claims(const std::string& token);
// True when the signature matches `key` and `exp` lies in the future.
bool verify_token(const std::string& token, const std::string& key, long long now);

}  // namespace qz::auth
