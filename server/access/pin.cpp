/*
 * Hashes and checks member PINs and turns the outcome of a check into a route's answer. check_pin
 * asks the shared limiter first, then reads the stored hash, and reports the result back to the
 * limiter. require_pin and pin_refusal only translate that result, into an exception or into a
 * status with a JSON body. The hashing functions start libsodium themselves, so callers need no
 * set-up.
 */
#include "server/access/pin.h"

#include <sodium.h>

#include <chrono>
#include <stdexcept>

#include "server/auth/attempt_limiter.h"
#include "server/core/api_error.h"

namespace qz::access {

namespace {

// sodium_init returns 1 when the library is already running, so only a negative value is a
// failure. The static runs it once, and a failed start makes each later call throw too.
void init_sodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium cannot start");
}

auth::AttemptLimiter& pin_limiter() {
  static auth::AttemptLimiter limiter(5, std::chrono::minutes(5), std::chrono::minutes(5));
  return limiter;
}

// Spent when the member has no PIN, so the answer's timing does not tell.
const std::string& dummy_hash() {
  static const std::string hash = hash_pin("00000000");
  return hash;
}

}  // namespace

bool valid_pin(const std::string& pin) {
  if (pin.size() < 4 || pin.size() > 8) return false;
  // Compares bytes, so digits outside ASCII are refused even when their byte count fits.
  for (char c : pin)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string hash_pin(const std::string& pin) {
  init_sodium();
  // crypto_pwhash_STRBYTES includes the closing zero, so the buffer can be returned as a C string.
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, pin.data(), pin.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("cannot hash the PIN (out of memory)");
  return out;
}

bool verify_pin_hash(const std::string& pin, const std::string& hash) {
  init_sodium();
  if (hash.empty()) return false;
  return crypto_pwhash_str_verify(hash.c_str(), pin.data(), pin.size()) == 0;
}

PinCheck check_pin(db::Connection& conn, const std::string& user_id, const std::string& pin) {
  if (long long left = pin_limiter().locked_for(user_id)) return {PinOutcome::Locked, left};
  std::string hash;
  auto st = conn.prepare("SELECT pin_hash FROM users WHERE id = ?");
  st.bind(1, user_id);
  if (st.step()) hash = st.text(0);
  // An unknown member and one without a PIN end alike here, and neither counts as a failed
  // attempt.
  if (hash.empty()) {
    verify_pin_hash(pin, dummy_hash());
    return {PinOutcome::NotSet};
  }
  // A badly formed PIN skips the hashing but still counts as a failure below.
  if (valid_pin(pin) && verify_pin_hash(pin, hash)) {
    pin_limiter().succeeded(user_id);
    return {PinOutcome::Ok};
  }
  // The failure that starts the lock already answers Locked, not Wrong.
  if (long long lock = pin_limiter().failed(user_id)) return {PinOutcome::Locked, lock};
  return {PinOutcome::Wrong};
}

std::pair<int, nlohmann::json> pin_refusal(const PinCheck& check) {
  switch (check.outcome) {
    case PinOutcome::Ok:
      break;
    case PinOutcome::NotSet:
      return {403, {{"error", "no_pin_configured"}}};
    case PinOutcome::Wrong:
      return {403, {{"error", "invalid_pin"}}};
    case PinOutcome::Locked:
      return {429, {{"error", "pin_locked"}, {"retryAfterSeconds", check.retry_after_seconds}}};
  }
  return {0, nullptr};
}

void require_pin(db::Connection& conn, const std::string& user_id, const std::string& pin) {
  PinCheck check = check_pin(conn, user_id, pin);
  if (check.outcome == PinOutcome::Ok) return;
  auto [status, body] = pin_refusal(check);
  const char* message =
      check.outcome == PinOutcome::NotSet  ? "No security PIN is set for this account."
      : check.outcome == PinOutcome::Wrong ? "Incorrect PIN."
                                           : "Too many wrong PINs. Try again in a few minutes.";
  throw ApiError(status, message, body);
}

}  // namespace qz::access
