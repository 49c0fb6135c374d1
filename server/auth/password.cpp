/*
 * Hashes passwords with a fresh salt and checks them by hashing again and comparing.
 */
#include "server/auth/password.h"

#include <crypt.h>
#include <openssl/crypto.h>

#include <memory>
#include <stdexcept>

namespace qz::auth {

std::string hash_password(const std::string& password) {
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  // A null random source makes libxcrypt draw the salt's bytes from the system; 10 is the bcrypt
  // cost.
  if (!crypt_gensalt_rn("$2b$", 10, nullptr, 0, salt, sizeof salt))
    throw std::runtime_error("cannot make a password salt");
  auto data = std::make_unique<crypt_data>();
  const char* out = crypt_r(password.c_str(), salt, data.get());
  if (!out || out[0] == '*') throw std::runtime_error("cannot hash the password");
  return out;
}

bool verify_password(const std::string& password, const std::string& hash) {
  if (hash.size() < 20) return false;
  auto data = std::make_unique<crypt_data>();
  // The stored hash doubles as the setting, since it carries its own method, cost and salt.
  const char* out = crypt_r(password.c_str(), hash.c_str(), data.get());
  if (!out || out[0] == '*') return false;
  std::string computed(out);
  return computed.size() == hash.size() &&
         CRYPTO_memcmp(computed.data(), hash.data(), hash.size()) == 0;
}

}  // namespace qz::auth
