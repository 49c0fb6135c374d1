// Security PINs of members: Argon2id hashes (libsodium's crypto_pwhash_str), checked in constant
// time with a per-member attempt limit. The drawer, backup and exercise routes all check through
// require_pin, so one lock-out covers every door a PIN opens.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "server/db/sqlite.h"

namespace qz::access {

// 4 to 8 digits.
bool valid_pin(const std::string& pin);
// Argon2id of a short secret (a PIN, a recovery code), and its constant-time check.
std::string hash_pin(const std::string& pin);
bool verify_pin_hash(const std::string& pin, const std::string& hash);

enum class PinOutcome { Ok, Wrong, Locked, NotSet };
struct PinCheck {
  PinOutcome outcome;
  long long retry_after_seconds = 0;  // for Locked
};

// Checks `pin` against the member's stored hash; five failures lock the member out for five
// minutes (a correct PIN is refused too while locked).
PinCheck check_pin(db::Connection& conn, const std::string& user_id, const std::string& pin);

// check_pin, throwing ApiError unless the PIN is right: 403 "invalid_pin", 403
// "no_pin_configured" or 429 "pin_locked" (with "retryAfterSeconds"), the code in the error's
// data under "error". Routes that answer codes at the top level use pin_refusal instead.
void require_pin(db::Connection& conn, const std::string& user_id, const std::string& pin);
// The status and {"error": code, ...} answer for a refused check (Ok gives status 0).
std::pair<int, nlohmann::json> pin_refusal(const PinCheck& check);

}  // namespace qz::access
